#pragma once

// The panels and key editors shown beside the main window. Each is made hidden when the window is made,
// as a window of its own owned by the main window, and reports back to it with its notification
// message; the main window places them.

#include <QPoint>

#include <functional>

class QWidget;

namespace vexa {

struct MainPanels {
    QWidget* profile = nullptr;
    QWidget* preferences = nullptr;
    QWidget* singleKey = nullptr;
    QWidget* macro = nullptr;
    QWidget* mouse = nullptr;
};

// Makes the panels for the main window `window`; a panel that is not made stays absent.
using PanelFactory = std::function<MainPanels(QWidget* window)>;

// The profile panel and the key editors open below the window's lower right part, the preferences panel
// slides out above the window's top.
inline constexpr QPoint BELOW_WINDOW{446, 539};
inline constexpr QPoint ABOVE_WINDOW{576, -228};

// The preferences slide: the window moves down in steps of 5 pixels, as far as the panel's place above it
// needs (or as far as the screen lets it), while the panel grows there.
inline constexpr int SLIDE_STEP = 5;
inline constexpr int SLIDE_DISTANCE = -ABOVE_WINDOW.y();

} // namespace vexa
