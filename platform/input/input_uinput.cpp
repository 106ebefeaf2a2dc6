#include "platform/input/input.h"

#include "platform/input/mouse_actions.h"
#include "platform/input/uinput_events.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace vexa::platform {

namespace {

constexpr char DEVICE_NAME[] = "Vexa virtual keyboard and mouse";

class UinputInput final : public Input {
public:
    explicit UinputInput(int fd) : m_fd(fd) {}
    ~UinputInput() override {
        ioctl(m_fd, UI_DEV_DESTROY);
        close(m_fd);
    }
    UinputInput(const UinputInput&) = delete;
    UinputInput& operator=(const UinputInput&) = delete;

    bool keyEvent(std::uint8_t vk, std::uint8_t, std::uint32_t flags, std::uintptr_t) override {
        const auto events = uinputKeyEvents(vk, flags);
        return events && write(*events);
    }

    bool mouseEvent(std::uint32_t flags, std::int32_t data, std::uintptr_t) override {
        const MouseActions actions = mouseActions(flags, data);
        // take keeps the remainder between calls: two deltas of 60 give 0 notches, then 1, while
        // both go out as high-resolution steps.
        const bool written = write(uinputMouseEvents(actions, m_wheel.take(actions.wheelDelta)));
        // The valid parts were sent even when `complete` is false, so a false result does not mean
        // that nothing happened.
        return written && actions.complete;
    }

private:
    bool write(const std::vector<UinputEvent>& events) const {
        for (const UinputEvent& event : events) {
            input_event raw{};
            raw.type = event.type;
            raw.code = event.code;
            raw.value = event.value;
            if (::write(m_fd, &raw, sizeof raw) != static_cast<ssize_t>(sizeof raw)) {
                return false;
            }
        }
        return true;
    }

    int m_fd;
    WheelNotches m_wheel;
};

bool declareDevice(int fd) {
    bool ok = ioctl(fd, UI_SET_EVBIT, EV_KEY) == 0 && ioctl(fd, UI_SET_EVBIT, EV_REL) == 0 &&
              ioctl(fd, UI_SET_EVBIT, EV_SYN) == 0;
    // The kernel drops events whose code was not declared before UI_DEV_CREATE, so this list must
    // cover the keys and buttons that are to be sent.
    for (std::uint16_t key : uinputDeviceKeys()) {
        ok = ok && ioctl(fd, UI_SET_KEYBIT, key) == 0;
    }
    // Relative axes make the device a mouse to the desktop, even though it never moves the pointer.
    for (int axis : {REL_X, REL_Y, REL_WHEEL, REL_WHEEL_HI_RES}) {
        ok = ok && ioctl(fd, UI_SET_RELBIT, axis) == 0;
    }
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    // `setup` is zeroed and its last name byte is not written, so the name stays terminated at any
    // length.
    std::strncpy(setup.name, DEVICE_NAME, UINPUT_MAX_NAME_SIZE - 1);
    return ok && ioctl(fd, UI_DEV_SETUP, &setup) == 0 && ioctl(fd, UI_DEV_CREATE) == 0;
}

} // namespace

std::unique_ptr<Input> createUinputInput(const std::string& devicePath) {
    const int fd = open(devicePath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    if (!declareDevice(fd)) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<UinputInput>(fd);
}

std::string uinputProblem(const std::string& devicePath) {
    if (access(devicePath.c_str(), F_OK) != 0) {
        return "there is no " + devicePath + ": load its module (sudo modprobe uinput)";
    }
    if (access(devicePath.c_str(), W_OK) != 0) {
        return "no access to " + devicePath +
               ": install the udev rule (sudo cp resources/udev/70-vexa-keyboard.rules /etc/udev/rules.d/ && sudo "
               "udevadm trigger)";
    }
    return "cannot make a virtual keyboard and mouse through " + devicePath;
}

} // namespace vexa::platform
