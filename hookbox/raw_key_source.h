#pragma once

// Keys from the X server's raw key events (XInput 2.1 and later), selected on the root window of the
// display named by DISPLAY: every key of the desktop, whichever window has the focus and whoever grabbed
// the keyboard, while the user's desktop keeps all of them (nothing is grabbed). The server does not
// repeat raw events, so KeyRepeat repeats held keys as the keyboard's settings say. Events are read on
// the GUI thread from its event loop, and selected only while the source is enabled.

#include "hookbox/key_repeat.h"
#include "hookbox/key_source.h"

#include <QSocketNotifier>

#include <memory>
#include <string>

struct _XDisplay;

namespace vexa::hookbox {

class RawKeySource final : public KeySource {
public:
    // Null, with the reason in `problem`, when no X display with raw key events is reachable.
    static std::unique_ptr<RawKeySource> open(KeySink sink, std::string& problem);
    ~RawKeySource() override;
    RawKeySource(const RawKeySource&) = delete;
    RawKeySource& operator=(const RawKeySource&) = delete;

    void setEnabled(bool enabled) override;
    std::string displayName() const;

private:
    RawKeySource(_XDisplay* display, int opcode, KeySink sink);

    void selectKeys(bool keys);
    RepeatSettings readRepeatSettings() const;
    void readEvents();
    void discardEvents();
    void keyEvent(int keycode, bool released);

    _XDisplay* m_display;
    int m_opcode;
    KeySink m_sink;
    bool m_enabled = false;
    QSocketNotifier m_notifier;
    KeyRepeat m_repeat;
};

} // namespace vexa::hookbox
