#pragma once

// A tray for tests: it shows nothing, writes down what was asked of it, and lets the test click the icon
// and choose menu entries.

#include "platform/tray/tray.h"

#include <optional>

namespace vexa::platform {

class TrayRecorder final : public Tray {
public:
    bool isAvailable() const override { return m_available; }
    void addIcon(const std::u16string& tip, TrayClickHandler handler) override;
    void deleteIcon() override;
    std::uint32_t popUpMenu(const std::vector<TrayMenuEntry>& entries) override;

    void setAvailable(bool available) { m_available = available; }
    // The command the next menu returns; 0 closes it without a choice.
    void chooseNext(std::uint32_t command) { m_nextChoice = command; }
    // The user clicks the icon; false when there is none.
    bool click(std::uint32_t mouseMessage);

    bool iconShown() const { return m_shown; }
    const std::u16string& tip() const { return m_tip; }
    int addCount() const { return m_addCount; }
    // The entries of the last menu shown; none before the first.
    const std::optional<std::vector<TrayMenuEntry>>& lastMenu() const { return m_lastMenu; }

private:
    bool m_available = true;
    bool m_shown = false;
    int m_addCount = 0;
    std::u16string m_tip;
    TrayClickHandler m_handler;
    std::uint32_t m_nextChoice = 0;
    std::optional<std::vector<TrayMenuEntry>> m_lastMenu;
};

} // namespace vexa::platform
