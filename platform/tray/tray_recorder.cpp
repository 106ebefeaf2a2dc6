#include "platform/tray/tray_recorder.h"

#include <utility>

namespace vexa::platform {

void TrayRecorder::addIcon(const std::u16string& tip, TrayClickHandler clicked, const std::vector<TrayMenuEntry>& menu,
                           TrayMenuHandler chosen) {
    m_shown = true;
    ++m_addCount;
    m_tip = tip;
    m_handler = std::move(clicked);
    m_iconMenu = menu;
    m_iconMenuChosen = std::move(chosen);
}

void TrayRecorder::deleteIcon() {
    m_shown = false;
    m_handler = {};
    m_iconMenuChosen = {};
    choose(0);
}

bool TrayRecorder::chooseFromIconMenu(std::uint32_t command) {
    if (!m_shown || !m_iconMenuChosen) {
        return false;
    }
    m_iconMenuChosen(command);
    return true;
}

void TrayRecorder::popUpMenu(const std::vector<TrayMenuEntry>& entries, TrayMenuHandler closed) {
    // The earlier menu hears that it closed without a choice before the new one is recorded.
    choose(0);
    m_lastMenu = entries;
    m_menuClosed = std::move(closed);
}

bool TrayRecorder::click(std::uint32_t mouseMessage) {
    if (!m_shown || !m_handler) {
        return false;
    }
    m_handler(mouseMessage);
    return true;
}

bool TrayRecorder::choose(std::uint32_t command) {
    // Taken out before the call, so a menu opened inside the handler stays open.
    const TrayMenuHandler closed = std::exchange(m_menuClosed, {});
    if (!closed) {
        return false;
    }
    closed(command);
    return true;
}

} // namespace vexa::platform
