#pragma once

// The notification-area icon and its pop-up menu. Clicks on the icon are reported with the mouse-message
// numbers the system uses (0x203 left double click, 0x204 right button down); a menu reports the command
// of the chosen entry.
//
// Trays come in two kinds. An XEmbed tray (trayer, stalonetray, older panels) hands every mouse click to
// the program, which shows its own menu. A StatusNotifier host (Xfce's panel, KDE, GNOME's AppIndicator
// extension) keeps the clicks: it shows the menu the program exported beforehand, and of the left button
// it reports only that the user activated the icon; that comes as the left double click, the click that
// asks for the program's main action.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa::platform {

inline constexpr std::uint32_t TRAY_MOUSE_LEFT_DOWN = 0x201;
inline constexpr std::uint32_t TRAY_MOUSE_LEFT_DOUBLE_CLICK = 0x203;
inline constexpr std::uint32_t TRAY_MOUSE_RIGHT_DOWN = 0x204;
inline constexpr std::uint32_t TRAY_MOUSE_MIDDLE_DOWN = 0x207;

// An entry of a pop-up menu; command 0 with an empty text is a separator.
struct TrayMenuEntry {
    std::u16string text;
    std::uint32_t command = 0;

    bool isSeparator() const { return command == 0 && text.empty(); }
    bool operator==(const TrayMenuEntry&) const = default;
};

using TrayClickHandler = std::function<void(std::uint32_t mouseMessage)>;
// The command of the chosen entry; 0 when the menu closed without a choice.
using TrayMenuHandler = std::function<void(std::uint32_t command)>;

class Tray {
public:
    virtual ~Tray() = default;

    // Whether a tray is there now.
    virtual bool isAvailable() const = 0;

    // Shows the icon (or updates the shown one) with its tip, now or as soon as a tray appears, and again
    // in a tray that replaces the one it was in. Clicks go to `clicked`; `menu` is what a tray that shows
    // menus itself shows, and its choice goes to `chosen`.
    virtual void addIcon(const std::u16string& tip, TrayClickHandler clicked, const std::vector<TrayMenuEntry>& menu,
                         TrayMenuHandler chosen) = 0;
    // Also closes its open menu, as without a choice.
    virtual void deleteIcon() = 0;

    // Shows the menu at the mouse cursor and returns at once; `closed` hears how it closed. The program
    // goes on meanwhile, so a menu left open never keeps it from ending. A menu that is still open
    // closes first, without a choice.
    virtual void popUpMenu(const std::vector<TrayMenuEntry>& entries, TrayMenuHandler closed) = 0;
};

// Qt's system tray icon and QMenu; needs a QApplication. The icon is the program's, drawn at the usual
// sizes from the files "Icons/Lookout-<size>.png" in `iconFolder`. It watches the session bus for a
// StatusNotifier host and the X server for an XEmbed tray.
std::unique_ptr<Tray> createQtTray(const std::string& iconFolder);

} // namespace vexa::platform
