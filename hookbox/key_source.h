#pragma once

// Where the hook's keys come from: in a Wayland session the driver's key stream where the driver has taken
// a keyboard; else the X server's raw key events when the program runs on an X display; else the key
// events of the capturing window itself.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

namespace vexa::hookbox {

// A keystroke: the virtual-key code and whether the key was released.
using KeySink = std::function<void(std::uint8_t vk, bool released)>;
// The window that captures keys at this moment, or null.
using CapturingWindow = std::function<QWidget*()>;

class KeySource {
public:
    virtual ~KeySource() = default;
    // Keys reach the sink only while the source is enabled; a source starts disabled.
    virtual void setEnabled(bool enabled) = 0;
};

// The source for this program, on the calling (GUI) thread. Which one it is goes to standard error the
// first time it is chosen in the process.
std::unique_ptr<KeySource> openKeySource(KeySink sink, CapturingWindow window);

} // namespace vexa::hookbox
