#pragma once

// A tray for tests: it shows nothing, writes down what was asked of it, and lets the test click the icon
// and close the open menu with a choice or without one.

#include "platform/tray/tray.h"

#include <optional>

namespace vexa::platform {

class TrayRecorder final : public Tray {
public:
    bool isAvailable() const override { return m_available; }
    void addIcon(const std::u16string& tip, TrayClickHandler clicked, const std::vector<TrayMenuEntry>& menu,
                 TrayMenuHandler chosen) override;
    void deleteIcon() override;
    void popUpMenu(const std::vector<TrayMenuEntry>& entries, TrayMenuHandler closed) override;

    void setAvailable(bool available) { m_available = available; }
    // The user clicks the icon; false when there is none.
    bool click(std::uint32_t mouseMessage);
    // The user chooses the entry with `command` of the open menu, or closes it with 0; false when no
    // menu is open.
    bool choose(std::uint32_t command);
    // The user chooses the entry with `command` of the menu a tray shows itself; false when there is no icon.
    bool chooseFromIconMenu(std::uint32_t command);

    bool iconShown() const { return m_shown; }
    bool menuOpen() const { return static_cast<bool>(m_menuClosed); }
    const std::u16string& tip() const { return m_tip; }
    int addCount() const { return m_addCount; }
    // The menu the icon carries for trays that show it themselves.
    const std::vector<TrayMenuEntry>& iconMenu() const { return m_iconMenu; }
    // The entries of the last menu shown; none before the first.
    const std::optional<std::vector<TrayMenuEntry>>& lastMenu() const { return m_lastMenu; }

private:
    bool m_available = true;
    bool m_shown = false;
    int m_addCount = 0;
    std::u16string m_tip;
    TrayClickHandler m_handler;
    std::vector<TrayMenuEntry> m_iconMenu;
    TrayMenuHandler m_iconMenuChosen;
    TrayMenuHandler m_menuClosed;
    std::optional<std::vector<TrayMenuEntry>> m_lastMenu;
};

} // namespace vexa::platform
