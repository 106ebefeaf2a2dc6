// The evdev and uinput adapter on the machine's own input system. It needs /dev/uinput with write access
// (the uinput module loaded, and root, the input group or the driver's udev rule); without it the test
// is skipped and says so.

#include "platform/keyboard/keyboard.h"
#include "platform/keyboard/keyboard_list.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace vexa::platform {
namespace {

// A keyboard made through uinput for the test, standing for a real one.
class TestKeyboard {
public:
    // The libevdev description is only a template: the uinput device is created from it, so it can
    // be freed straight afterwards. The key, light and scan codes have to be enabled before the
    // creation, since a uinput device has just the codes it was created with.
    TestKeyboard() {
        libevdev* description = libevdev_new();
        libevdev_set_name(description, "Vexa adapter test keyboard");
        libevdev_set_id_bustype(description, BUS_USB);
        for (unsigned key : {KEY_A, KEY_S, KEY_ENTER}) {
            libevdev_enable_event_code(description, EV_KEY, key, nullptr);
        }
        libevdev_enable_event_code(description, EV_LED, LED_CAPSL, nullptr);
        libevdev_enable_event_code(description, EV_MSC, MSC_SCAN, nullptr);
        // In managed mode libevdev opens /dev/uinput itself and closes it again when the device is
        // destroyed.
        libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &m_device);
        libevdev_free(description);
    }
    ~TestKeyboard() { libevdev_uinput_destroy(m_device); }
    TestKeyboard(const TestKeyboard&) = delete;
    TestKeyboard& operator=(const TestKeyboard&) = delete;

    bool made() const { return m_device != nullptr; }
    std::string node() const { return libevdev_uinput_get_devnode(m_device); }
    int descriptor() const { return libevdev_uinput_get_fd(m_device); }
    // The value is 1 for a press and 0 for a release. The SYN_REPORT closes the packet; evdev
    // wakes its readers only once a packet is complete.
    void press(unsigned key, int value) {
        libevdev_uinput_write_event(m_device, EV_KEY, key, value);
        libevdev_uinput_write_event(m_device, EV_SYN, SYN_REPORT, 0);
    }

private:
    libevdev_uinput* m_device = nullptr;
};

bool readable(int fd) {
    pollfd entry{fd, POLLIN, 0};
    // The two-second limit turns an event that never arrives into a failed assertion instead of a
    // hanging test.
    return poll(&entry, 1, 2000) == 1;
}

// The node of the driver's virtual keyboard, found by its name; it is not among the keyboards listed.
std::string virtualKeyboardNode() {
    // Looks again every 20 ms for up to two seconds, as a new device needs a moment to appear; an
    // empty string means it never did.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& entry : std::filesystem::directory_iterator("/sys/class/input")) {
            std::ifstream nameFile(entry.path() / "device" / "name");
            std::string name;
            std::getline(nameFile, name);
            const std::string node = entry.path().filename().string();
            // The folder also lists entries that are not event nodes, and the node under
            // /dev/input can appear later than its sysfs entry, so both are checked before the
            // path is returned.
            if (name == VIRTUAL_KEYBOARD_NAME && node.starts_with("event") &&
                std::filesystem::exists("/dev/input/" + node)) {
                return "/dev/input/" + node;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

TEST(EvdevAdapterTest, TakesAKeyboardReadsItsKeysAndSendsThemOnThroughTheVirtualKeyboard) {
    if (access("/dev/uinput", W_OK) != 0) {
        GTEST_SKIP() << "no writable /dev/uinput here (load the uinput module and run as a user with access)";
    }
    TestKeyboard keyboard;
    ASSERT_TRUE(keyboard.made());
    std::unique_ptr<KeyboardProvider> provider = createEvdevKeyboardProvider();
    std::vector<KeyboardInfo> keyboards;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // The new node may not be listed at once, so the list is fetched until it shows up. Every
    // keyboard but the test's own is erased from it, which keeps the test from attaching to a real
    // keyboard of the machine.
    while (keyboards.empty() && std::chrono::steady_clock::now() < deadline) {
        keyboards = provider->keyboards();
        std::erase_if(keyboards, [&](const KeyboardInfo& info) { return info.path != keyboard.node(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(keyboards.size(), 1u);
    EXPECT_EQ(keyboards[0].name, "Vexa adapter test keyboard");
    EXPECT_EQ(keyboards[0].bus, BUS_USB);

    std::string problem;
    std::optional<KeyboardAttachment> taken = provider->attach(keyboards[0], problem);
    ASSERT_TRUE(taken) << problem;
    EXPECT_FALSE(taken->source->anyKeyDown());
    ASSERT_TRUE(taken->source->grab());

    // From here one press of A is followed along its whole way: uinput device, source, sink, and
    // the node of the virtual keyboard.
    keyboard.press(KEY_A, 1);
    ASSERT_TRUE(readable(taken->source->descriptor()));
    std::vector<input_event> events;
    EXPECT_TRUE(taken->source->read(events));
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].type, EV_KEY);
    EXPECT_EQ(events[0].code, KEY_A);
    EXPECT_TRUE(taken->source->anyKeyDown());

    // The virtual keyboard's node is opened before the sink writes, because an evdev reader
    // receives only what is sent after it opened the node. It is opened for writing too, for the
    // light further down.
    const std::string twinNode = virtualKeyboardNode();
    ASSERT_FALSE(twinNode.empty());
    const int twin = open(twinNode.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(twin, 0);
    EXPECT_TRUE(taken->sink->write(events));
    ASSERT_TRUE(readable(twin));
    input_event sent{};
    ASSERT_EQ(read(twin, &sent, sizeof(sent)), static_cast<ssize_t>(sizeof(sent)));
    EXPECT_EQ(sent.code, KEY_A);
    EXPECT_EQ(sent.value, 1);

    // A light set on the virtual keyboard comes back to the driver, which sets it on the real one.
    const input_event light[2] = {{{}, EV_LED, LED_CAPSL, 1}, {{}, EV_SYN, SYN_REPORT, 0}};
    // Writing an LED event to an event node passes it to the device behind the node, here the
    // uinput device the sink holds, so it becomes readable on the sink's descriptor.
    ASSERT_EQ(write(twin, light, sizeof(light)), static_cast<ssize_t>(sizeof(light)));
    ASSERT_TRUE(readable(taken->sink->descriptor()));
    std::vector<input_event> back;
    taken->sink->readBack(back);
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0].type, EV_LED);
    taken->source->setLight(LED_CAPSL, 1);
    close(twin);

    // A goes up before the keyboard is ungrabbed, and the attachment is dropped before `keyboard`
    // leaves scope and destroys the device under it.
    keyboard.press(KEY_A, 0);
    taken->source->ungrab();
    taken.reset();
}

} // namespace
} // namespace vexa::platform
