#pragma once

// Catches the protocol errors of one X connection for as long as it lives. Xlib's default handler ends the
// program on any error, but a window can vanish between two requests about it and another client can own
// a key combination: both are ordinary answers here, not reasons to stop.

struct _XDisplay;

namespace vexa::platform {

class X11ErrorTrap {
public:
    explicit X11ErrorTrap(_XDisplay* display);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far; true when one of them failed.
    bool failed();

private:
    _XDisplay* m_display;
};

} // namespace vexa::platform
