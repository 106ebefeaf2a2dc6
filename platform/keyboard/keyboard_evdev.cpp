// The machine's real keyboards through evdev, and their virtual twins through uinput, with libevdev.

#include "platform/keyboard/input_watch.h"
#include "platform/keyboard/keyboard.h"
#include "platform/keyboard/keyboard_list.h"

#include <fcntl.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::platform {

namespace {

// How a person at the seat gets access to keyboards and to uinput.
constexpr const char* ACCESS_HINT =
    "install the driver's udev rule (sudo cp resources/udev/70-vexa-keyboard.rules /etc/udev/rules.d/ && sudo "
    "udevadm trigger) or join the input group (sudo usermod -aG input $USER, then log in again)";

std::string describe(const KeyboardInfo& keyboard) {
    return keyboard.path + " (" + keyboard.name + ")";
}

std::string openProblem(const std::string& what, int error) {
    if (error == EACCES || error == EPERM) {
        return "no access to " + what + ": " + ACCESS_HINT;
    }
    return "cannot open " + what + ": " + std::strerror(error);
}

class EvdevSource final : public InputEventSource {
public:
    EvdevSource(OwnedFd fd, libevdev* device) : m_fd(std::move(fd)), m_device(device) {}
    ~EvdevSource() override { libevdev_free(m_device); }
    EvdevSource(const EvdevSource&) = delete;
    EvdevSource& operator=(const EvdevSource&) = delete;

    int descriptor() const override { return m_fd.get(); }

    bool read(std::vector<input_event>& events) override {
        // When the kernel had to drop events, libevdev hands out the changes of state that were missed
        // instead (the sync events), so no key is left down or up by mistake; the drop marker itself is
        // not passed on.
        unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
        for (;;) {
            input_event event{};
            const int result = libevdev_next_event(m_device, flags, &event);
            if (result == LIBEVDEV_READ_STATUS_SYNC && flags == LIBEVDEV_READ_FLAG_NORMAL) {
                flags = LIBEVDEV_READ_FLAG_SYNC;
            } else if (result == LIBEVDEV_READ_STATUS_SUCCESS || result == LIBEVDEV_READ_STATUS_SYNC) {
                events.push_back(event);
            } else if (result == -EAGAIN && flags == LIBEVDEV_READ_FLAG_SYNC) {
                flags = LIBEVDEV_READ_FLAG_NORMAL;
            } else {
                return result == -EAGAIN || result == -EINTR;
            }
        }
    }

    bool anyKeyDown() const override {
        for (unsigned key = 0; key <= KEY_MAX; ++key) {
            if (libevdev_has_event_code(m_device, EV_KEY, key) &&
                libevdev_get_event_value(m_device, EV_KEY, key) != 0) {
                return true;
            }
        }
        return false;
    }

    bool grab() override { return libevdev_grab(m_device, LIBEVDEV_GRAB) == 0; }
    void ungrab() override { libevdev_grab(m_device, LIBEVDEV_UNGRAB); }

    void setLight(std::uint16_t light, std::int32_t value) override {
        libevdev_kernel_set_led_value(m_device, light, value != 0 ? LIBEVDEV_LED_ON : LIBEVDEV_LED_OFF);
    }

private:
    OwnedFd m_fd;
    libevdev* m_device;
};

class UinputSink final : public InputEventSink {
public:
    UinputSink(OwnedFd fd, libevdev_uinput* device) : m_fd(std::move(fd)), m_device(device) {}
    // Destroying the virtual keyboard lets go of any key still down on it.
    ~UinputSink() override { libevdev_uinput_destroy(m_device); }
    UinputSink(const UinputSink&) = delete;
    UinputSink& operator=(const UinputSink&) = delete;

    int descriptor() const override { return m_fd.get(); }

    bool write(std::span<const input_event> events) override {
        // One write for the whole batch: uinput takes any number of whole records at once.
        const std::size_t bytes = events.size_bytes();
        return ::write(m_fd.get(), events.data(), bytes) == static_cast<ssize_t>(bytes);
    }

    void readBack(std::vector<input_event>& events) override {
        input_event records[16];
        ssize_t length = 0;
        while ((length = ::read(m_fd.get(), records, sizeof(records))) > 0) {
            events.insert(events.end(), records, records + static_cast<std::size_t>(length) / sizeof(input_event));
        }
    }

private:
    OwnedFd m_fd;
    libevdev_uinput* m_device;
};

// A description of the virtual keyboard: every event the real one has, under the driver's own name, except
// the kernel's key repeat. The real keyboard's repeats are passed on as they come, so a repeat of the
// virtual keyboard's own would type every held key twice as fast.
libevdev* virtualKeyboardLike(const libevdev* real) {
    libevdev* twin = libevdev_new();
    libevdev_set_name(twin, VIRTUAL_KEYBOARD_NAME);
    libevdev_set_id_bustype(twin, BUS_VIRTUAL);
    libevdev_set_id_vendor(twin, libevdev_get_id_vendor(real));
    libevdev_set_id_product(twin, libevdev_get_id_product(real));
    libevdev_set_id_version(twin, libevdev_get_id_version(real));
    for (unsigned type = 0; type <= EV_MAX; ++type) {
        if (type == EV_REP || !libevdev_has_event_type(real, type)) {
            continue;
        }
        const int highest = libevdev_event_type_get_max(type);
        for (int code = 0; code <= highest; ++code) {
            if (libevdev_has_event_code(real, type, static_cast<unsigned>(code))) {
                const void* data = type == EV_ABS ? libevdev_get_abs_info(real, static_cast<unsigned>(code)) : nullptr;
                libevdev_enable_event_code(twin, type, static_cast<unsigned>(code), data);
            }
        }
    }
    return twin;
}

class EvdevKeyboardProvider final : public KeyboardProvider {
public:
    explicit EvdevKeyboardProvider(EvdevLocations locations)
        : m_locations(std::move(locations)), m_watch(m_locations.inputDirectory, m_locations.uinputPath) {}

    std::vector<KeyboardInfo> keyboards() override { return listKeyboards(m_locations); }

    std::optional<KeyboardAttachment> attach(const KeyboardInfo& keyboard, std::string& problem) override {
        OwnedFd fd(open(keyboard.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) {
            problem = openProblem(describe(keyboard), errno);
            return std::nullopt;
        }
        libevdev* device = nullptr;
        if (const int error = libevdev_new_from_fd(fd.get(), &device); error < 0) {
            problem = "cannot read " + describe(keyboard) + ": " + std::strerror(-error);
            return std::nullopt;
        }
        auto source = std::make_unique<EvdevSource>(std::move(fd), device);
        auto sink = createSink(device, problem);
        if (!sink) {
            return std::nullopt;
        }
        return KeyboardAttachment{std::move(source), std::move(sink)};
    }

    std::vector<int> watchDescriptors() const override { return m_watch.descriptors(); }
    bool keyboardsChanged(int descriptor) override { return m_watch.changed(descriptor); }

private:
    std::unique_ptr<InputEventSink> createSink(const libevdev* real, std::string& problem) const {
        const std::string& path = m_locations.uinputPath;
        OwnedFd fd(open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid()) {
            problem = errno == ENOENT ? "there is no " + path + ": load its module (sudo modprobe uinput)"
                                      : openProblem(path, errno);
            return nullptr;
        }
        libevdev* twin = virtualKeyboardLike(real);
        libevdev_uinput* device = nullptr;
        const int error = libevdev_uinput_create_from_device(twin, fd.get(), &device);
        libevdev_free(twin);
        if (error < 0) {
            problem = "cannot make a virtual keyboard through " + path + ": " + std::strerror(-error);
            return nullptr;
        }
        return std::make_unique<UinputSink>(std::move(fd), device);
    }

    EvdevLocations m_locations;
    InputWatch m_watch;
};

} // namespace

std::unique_ptr<KeyboardProvider> createEvdevKeyboardProvider(const EvdevLocations& locations) {
    return std::make_unique<EvdevKeyboardProvider>(locations);
}

} // namespace vexa::platform
