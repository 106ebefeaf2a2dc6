// The main window's own small menu. A window without a frame has no system menu on Linux desktops, so
// the menu opens on a right click on the window's background and on Alt+Space, where the system menu
// would open.

#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/about_dlg.h"
#include "workbench/main/tarn_setting_dlg.h"

#include <QContextMenuEvent>

namespace vexa {

namespace {

// String resource 101, the About item as the program has always named it.
constexpr char ABOUT_ITEM[] = "&About VexaKeyboard Configration...";

} // namespace

void CTarnSettingDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The keys and buttons are no part of the background.
    if (childAt(event->pos()) != nullptr) {
        return;
    }
    openWindowMenu(event->globalPos());
}

void CTarnSettingDlg::openWindowMenu(const QPoint& position) {
    closeKeyMenu();
    delete m_windowMenu.data();
    m_windowMenu = new QMenu(this);
    m_windowMenu->setAttribute(Qt::WA_DeleteOnClose);
    // The About box runs once the menu has gone, as a system command runs after its menu.
    m_windowMenu->addAction(
        QString::fromLatin1(ABOUT_ITEM), this, [this] { runAbout(); }, Qt::QueuedConnection);
    m_windowMenu->popup(position);
}

void CTarnSettingDlg::runAbout() {
    CAboutDlg dialog(this, m_parts.shell, m_parts.links, m_parts.texts);
    runModal(dialog);
}

} // namespace vexa
