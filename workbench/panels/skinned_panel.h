#pragma once

// The skinned panels beside the main window. Each is a frameless window of its own, owned by the main
// window, made hidden with it and shown, placed and hidden by it. A panel tells its owner what happened
// with a notification code; by default the code is posted to the owner as the panel's notification
// message (first parameter the code), and an owner or a test may take the codes in a function instead.

#include "workbench/controls/window_message.h"
#include "workbench/dialogs/skinned_dialog.h"

#include <QWidget>

#include <functional>

namespace vexa {

namespace panel_notify {
inline constexpr quintptr CLOSE_MENUS = 0;
inline constexpr quintptr CLOSE = 16;
inline constexpr quintptr SWITCH_KEY = 0x3401;
inline constexpr quintptr CONFIRM = 0x3402;
inline constexpr quintptr APP_ACTIVATION = 0x3403;
} // namespace panel_notify

// Takes a panel's notification codes in place of its owner's message.
using PanelNotify = std::function<void(quintptr code)>;

class SkinnedPanel : public QWidget, public WindowMessageTarget {
public:
    // A button's click goes to command(), a bitmap menu's choice to menuPick().
    void windowMessage(QWidget* sender, const WindowMessage& message) override;

protected:
    SkinnedPanel(QWidget* owner, quint32 notifyMessage, PanelNotify notify);

    virtual void command(QWidget* sender) = 0;
    // The position of the chosen item of the panel's open bitmap menu.
    virtual void menuPick(int /*position*/) {}

    void notify(quintptr code);

    // Enter and Escape do nothing: only the panel's own buttons close it.
    void keyPressEvent(QKeyEvent* event) override;
    // The pointer over the panel makes it the active window, so its buttons light up at once.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    quint32 m_notifyMessage;
    PanelNotify m_notify;
};

} // namespace vexa
