/*
 * Sorts the messages of a panel's child controls into command() and menuPick(), and sends the
 * panel's own codes outward through notify().
 */
#include "workbench/panels/skinned_panel.h"

#include "workbench/controls/skin_window.h"

namespace vexa {

SkinnedPanel::SkinnedPanel(QWidget* owner, quint32 notifyMessage, PanelNotify notify)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), m_notifyMessage(notifyMessage), m_notify(std::move(notify)) {
    prepareSkinnedPainting(this);
    // Without tracking, Qt reports moves only while a mouse button is held, and mouseMoveEvent()
    // would not activate the panel on a plain hover.
    setMouseTracking(true);
}

void SkinnedPanel::windowMessage(QWidget* sender, const WindowMessage& message) {
    if (message.message == WM_COMMAND && sender != nullptr) {
        command(sender);
    } else if (message.message == UM_MENU_PICK) {
        menuPick(static_cast<int>(highWord(message.wParam)));
    }
}

void SkinnedPanel::notify(quintptr code) {
    if (m_notify) {
        m_notify(code);
    } else {
        postToParent(this, {m_notifyMessage, code, 0});
    }
}

void SkinnedPanel::keyPressEvent(QKeyEvent* event) {
    if (!dropsKey(event)) {
        QWidget::keyPressEvent(event);
    }
}

void SkinnedPanel::mouseMoveEvent(QMouseEvent* event) {
    activateWindow();
    QWidget::mouseMoveEvent(event);
}

} // namespace vexa
