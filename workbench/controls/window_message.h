#pragma once

// Skinned controls report to their parent window with the system's own message numbers and parameter
// packing. Inside Workbench they are delivered through this small interface instead of a platform
// message queue: a parent that wants to hear from its controls implements WindowMessageTarget.

#include <QtGlobal>

class QWidget;

namespace vexa {

inline constexpr quint32 WM_COMMAND = 0x0111;
inline constexpr quint32 WM_MOUSEMOVE = 0x0200;
inline constexpr quint32 UM_SUBMENU_PICK = 0x500;
inline constexpr quint32 UM_MENU_PICK = 0x501;
// The main window asks the preferences panel to close its drop-down menus.
inline constexpr quint32 UM_CLOSE_MENU = 0x502;

// What a panel or key editor reports to the main window, in the first parameter of its notification.
inline constexpr quintptr NOTIFY_CLOSE = 16;
inline constexpr quintptr NOTIFY_APPLY = 0x3400;
inline constexpr quintptr NOTIFY_SELECT_ONE = 0x611;
inline constexpr quintptr NOTIFY_MACRO_FULL = 0x612;

// Key-state flags of a mouse message's first parameter.
inline constexpr quintptr MK_LBUTTON = 0x0001;
inline constexpr quintptr MK_RBUTTON = 0x0002;
inline constexpr quintptr MK_MBUTTON = 0x0010;

struct WindowMessage {
    quint32 message = 0;
    quintptr wParam = 0;
    qintptr lParam = 0;
};

class WindowMessageTarget {
public:
    virtual ~WindowMessageTarget() = default;
    virtual void windowMessage(QWidget* sender, const WindowMessage& message) = 0;
};

// The value a control passes as its "window handle" so that owners can tell controls apart.
qintptr windowHandle(const QWidget* widget);

// Two 16-bit halves in one 32-bit parameter, as the system packs positions and ids.
constexpr quint32 makeLong(quint32 low, quint32 high) {
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
constexpr quint32 lowWord(quint64 value) {
    return static_cast<quint32>(value & 0xFFFFu);
}
constexpr quint32 highWord(quint64 value) {
    return static_cast<quint32>((value >> 16) & 0xFFFFu);
}

// Delivered at once, like a sent message; nothing happens when the parent is no target.
void sendToParent(QWidget* from, const WindowMessage& message);

// Delivered later from the event loop, like a posted message; dropped when sender or parent is gone by then,
// so a receiver may destroy the sender while handling it.
void postToParent(QWidget* from, const WindowMessage& message);

// The same to any window that is a target, such as a panel its owner tells something.
void postMessageTo(QWidget* to, QWidget* from, const WindowMessage& message);

} // namespace vexa
