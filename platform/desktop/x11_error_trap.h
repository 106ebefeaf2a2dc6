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

// Xlib also ends the program when the connection to the server breaks. For a display passed here the break
// calls `lost` instead; from then on the display is dead and only good for XCloseDisplay, before which
// `forgetConnection` is called.
void surviveConnectionLoss(_XDisplay* display, void (*lost)(_XDisplay* display, void* context), void* context);
void forgetConnection(_XDisplay* display);

} // namespace vexa::platform
