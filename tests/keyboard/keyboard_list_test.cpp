#include "platform/keyboard/input_watch.h"
#include "platform/keyboard/keyboard.h"
#include "platform/keyboard/keyboard_list.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vexa::platform {
namespace {

namespace fs = std::filesystem;

// A typing keyboard's key bitmap (Escape to the number-pad dot, and more in the second word), a mouse's
// (buttons only) and a power button's.
constexpr const char* TYPING_KEYS = "1000000000007 ff9f207ac14057ff febeffdfffefffff fffffffffffffffe";
// Five words, so the leftmost holds bits 256 to 319: 1f0000 sets its bits 16 to 20, which are the
// codes 272 to 276.
constexpr const char* MOUSE_KEYS = "1f0000 0 0 0 0";
// The left word holds bits 64 to 127, and its only set bit is 52, which gives the code 116.
constexpr const char* POWER_KEYS = "10000000000000 0";

class KeyboardListTest : public test::TempEnvironment {
protected:
    // The base class goes first because the paths are built from its root(). Creating by-id also
    // creates the input directory above it, which addNode() writes into without creating it.
    void SetUp() override {
        TempEnvironment::SetUp();
        m_locations.inputDirectory = (root() / "dev-input").string();
        m_locations.sysfsDirectory = (root() / "sys-class-input").string();
        fs::create_directories(fs::path(m_locations.inputDirectory) / "by-id");
    }

    // Writes one attribute per file, each ending in a newline, as sysfs does. The default event
    // bitmap 120013 has bit 1 (EV_KEY) set and bit 2 (EV_REL) clear; the mouse's 17 has both set.
    void addNode(const std::string& node, const std::string& name, const char* bus, const char* keys,
                 const char* events = "120013") {
        const fs::path device = fs::path(m_locations.sysfsDirectory) / node / "device";
        fs::create_directories(device / "id");
        fs::create_directories(device / "capabilities");
        std::ofstream(device / "name") << name << "\n";
        std::ofstream(device / "id" / "bustype") << bus << "\n";
        std::ofstream(device / "id" / "vendor") << "1234\n";
        std::ofstream(device / "id" / "product") << "abcd\n";
        std::ofstream(device / "capabilities" / "ev") << events << "\n";
        std::ofstream(device / "capabilities" / "key") << keys << "\n";
        // The node is an ordinary file of one byte, so the test needs neither a device nor access
        // to one.
        std::ofstream(fs::path(m_locations.inputDirectory) / node).put('x');
    }

    // The target is relative to by-id, as udev writes it: by-id/../event10 leads to event10 in the
    // input directory.
    void addLink(const std::string& link, const std::string& node) {
        fs::create_symlink(fs::path("..") / node, fs::path(m_locations.inputDirectory) / "by-id" / link);
    }

    EvdevLocations m_locations;
};

// Three of the six nodes must be left out: the mouse, although it has the EV_KEY bit too, the
// driver's own virtual keyboard, known by its name, and mouse0, whose bitmap is a keyboard's but
// whose node is not an event node. The order is by number: sorted as text, event10 would come
// before event2.
TEST_F(KeyboardListTest, ListsTheNodesThatHaveKeysWithTheirNamesInNodeOrder) {
    addNode("event10", "Vexa Keyboard", "0003", TYPING_KEYS);
    addNode("event2", "AT Translated Set 2 keyboard", "0011", TYPING_KEYS);
    addNode("event3", "Logitech Mouse", "0003", MOUSE_KEYS, "17");
    addNode("event4", "Power Button", "0019", POWER_KEYS, "3");
    addNode("event5", VIRTUAL_KEYBOARD_NAME, "0006", TYPING_KEYS);
    addNode("mouse0", "Logitech Mouse", "0003", TYPING_KEYS);
    // Both links lead to the same node, and the one that does not end in -kbd is made first, so
    // taking the first link found would not reliably give the expected name.
    addLink("usb-Vexa_Keyboard-if01-event-mouse", "event10");
    addLink("usb-Vexa_Keyboard-event-kbd", "event10");

    const std::vector<KeyboardInfo> keyboards = listKeyboards(m_locations);
    ASSERT_EQ(keyboards.size(), 3u);
    EXPECT_EQ(keyboards[0].name, "AT Translated Set 2 keyboard");
    EXPECT_EQ(keyboards[0].bus, BUS_I8042);
    // In TYPING_KEYS the last word has every bit but 0 set, which gives the codes 1 to 63, and the
    // word before it has its low 20 bits set, codes 64 to 83: 63 + 20 = 83.
    EXPECT_EQ(keyboards[0].typingKeys, 83);
    EXPECT_EQ(keyboards[1].name, "Power Button");
    // A node without a single typing key is still listed; the count is what tells it from a
    // keyboard.
    EXPECT_EQ(keyboards[1].typingKeys, 0);
    EXPECT_EQ(keyboards[2].path, m_locations.inputDirectory + "/event10");
    EXPECT_EQ(keyboards[2].byId, "usb-Vexa_Keyboard-event-kbd");
    EXPECT_EQ(keyboards[2].vendor, 0x1234);
    EXPECT_EQ(keyboards[2].product, 0xabcd);
}

TEST(CapabilityBitTest, ReadsWordsFromTheLeastSignificantAtTheEnd) {
    struct Row {
        const char* bitmap;
        unsigned bit;
        bool set;
    };
    // Words have 64 bits: in "2 0 0" bit 129 is bit 1 of the third word from the end, 2 * 64 + 1.
    // A bit beyond the words given, as 200 in "ff", and a word that is not hexadecimal read as not
    // set.
    const Row rows[] = {
        {"120013", EV_KEY, true}, {"120013", EV_REL, false}, {"1 0", 64, true}, {"1 0", 0, false},
        {"2 0 0", 129, true},     {"ff", 200, false},        {"", 1, false},    {"zz", 1, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(capabilityBit(row.bitmap, row.bit), row.set) << row.bitmap << " bit " << row.bit;
    }
}

class InputWatchTest : public test::TempEnvironment {
protected:
    // Serves the watch until it reports a settled change, for up to five seconds.
    static bool changeReported(InputWatch& watch) {
        return changeReported([&] { return watch.descriptors(); }, [&](int fd) { return watch.changed(fd); });
    }
    static bool changeReported(KeyboardProvider& keyboards) {
        return changeReported([&] { return keyboards.watchDescriptors(); },
                              [&](int fd) { return keyboards.keyboardsChanged(fd); });
    }

private:
    // The descriptors are asked for anew in each round, since a watch may change them while it
    // serves, for instance once a missing folder appears.
    static bool changeReported(const std::function<std::vector<int>()>& descriptors,
                               const std::function<bool(int)>& changed) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<pollfd> entries;
            for (int fd : descriptors()) {
                entries.push_back({fd, POLLIN, 0});
            }
            // The short timeout brings the loop back to its deadline even when nothing happens.
            poll(entries.data(), entries.size(), 100);
            for (const pollfd& entry : entries) {
                // A readable descriptor alone is not enough: the watch may take in an event and
                // still answer false, and then the loop goes on.
                if (entry.revents != 0 && changed(entry.fd)) {
                    return true;
                }
            }
        }
        return false;
    }
};

// The watch is made before its folder exists, so the first report can only come from watching for
// the folder itself.
TEST_F(InputWatchTest, ReportsNodesComingAndGoingAlsoInAFolderMadeLater) {
    const fs::path directory = root() / "input";
    InputWatch watch(directory);
    fs::create_directory(directory);
    EXPECT_TRUE(changeReported(watch));
    std::ofstream(directory / "event3").put('x');
    EXPECT_TRUE(changeReported(watch));
    fs::remove(directory / "event3");
    EXPECT_TRUE(changeReported(watch));
}

// Access to the node that makes the virtual keyboard, given last (as a udev rule's chmod or access list
// does, or its module loaded), is what taking the keyboard waited for: it counts as a change, in a
// folder standing in for /dev.
TEST_F(InputWatchTest, TheVirtualKeyboardsNodeComingOrGettingAccessIsAChange) {
    const fs::path dev = root() / "dev";
    fs::create_directories(dev / "input");
    EvdevLocations locations;
    locations.inputDirectory = (dev / "input").string();
    locations.sysfsDirectory = (root() / "sys-class-input").string();
    locations.uinputPath = (dev / "uinput").string();
    const std::unique_ptr<KeyboardProvider> keyboards = createEvdevKeyboardProvider(locations);

    std::ofstream(dev / "uinput").put('x');
    // This is done before the first wait so that it belongs to the node's coming; done later, it
    // could be taken for the access given below.
    fs::permissions(dev / "uinput", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(changeReported(*keyboards)) << "the node came";
    // Adding keeps the owner's bits, so the mode goes from 0600 to 0666. Neither the name nor the
    // content changes, so the change of mode alone has to be reported.
    fs::permissions(dev / "uinput",
                    fs::perms::group_read | fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
                    fs::perm_options::add);
    EXPECT_TRUE(changeReported(*keyboards)) << "access was given";
}

} // namespace
} // namespace vexa::platform
