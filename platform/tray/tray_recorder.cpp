#include "platform/tray/tray_recorder.h"

#include <utility>

namespace vexa::platform {

void TrayRecorder::addIcon(const std::u16string& tip, TrayClickHandler handler) {
    m_shown = true;
    ++m_addCount;
    m_tip = tip;
    m_handler = std::move(handler);
}

void TrayRecorder::deleteIcon() {
    m_shown = false;
    m_handler = {};
}

std::uint32_t TrayRecorder::popUpMenu(const std::vector<TrayMenuEntry>& entries) {
    m_lastMenu = entries;
    return std::exchange(m_nextChoice, 0);
}

bool TrayRecorder::click(std::uint32_t mouseMessage) {
    if (!m_shown || !m_handler) {
        return false;
    }
    m_handler(mouseMessage);
    return true;
}

} // namespace vexa::platform
