#pragma once

// Keys from the capturing window itself, where the desktop's keys cannot be seen (Wayland, no display):
// the key events that reach the window's top-level native window, named through their native key codes
// (keysym and keycode, as Qt's X11 and Wayland platforms give them). Keys the desktop keeps for itself
// never reach the window. An auto-repeated key comes as its press again: the release Qt adds before each
// repeated press is dropped.

#include "hookbox/key_source.h"

#include <QObject>

namespace vexa::hookbox {

class WindowKeySource final : public QObject, public KeySource {
public:
    WindowKeySource(KeySink sink, CapturingWindow window);

    void setEnabled(bool enabled) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeySink m_sink;
    CapturingWindow m_window;
    bool m_enabled = false;
};

} // namespace vexa::hookbox
