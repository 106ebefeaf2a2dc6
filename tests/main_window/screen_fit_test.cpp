// Where the main window goes so that it and its panels stay on the screen, and the scale it is drawn at.

#include "workbench/controls/skin_layouts.h"
#include "workbench/main/main_panels.h"
#include "workbench/main/screen_fit.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

namespace Main = layout::main_window;

// The window's top left is the origin, so the extents are offsets from it, and a panel above the
// window gives a negative top.
const QRect WINDOW(QPoint(0, 0), Main::SIZE);
// The window with the preferences panel above it, and with the profile panel below it.
const QRect WITH_PREFERENCES = WINDOW.united(QRect(ABOVE_WINDOW, layout::preferences::SIZE));
const QRect WITH_PROFILES = WINDOW.united(QRect(BELOW_WINDOW, layout::profile_settings::SIZE));
const QRect FULL_HD(0, 0, 1920, 1080);

// Where the extent is larger than the work area, both sides cannot be kept; the bottom and the
// right side then win over the top and the left.
TEST(KeepOnScreen, MovesTheWindowAsLittleAsTheWorkAreaNeeds) {
    struct Case {
        const char* what;
        QPoint window;
        QRect extent;
        QRect workArea;
        QPoint expected;
    };
    // Opened at 405 with the preferences, an extent reaching 716 below the origin would end at
    // 1121, 41 past 1080, hence 364. With the profiles the reach is 955, so 768 - 955 gives -187.
    const Case cases[] = {
        {"inside stays", {100, 300}, WINDOW, FULL_HD, {100, 300}},
        {"dragged to the top with the preferences open", {0, 0}, WITH_PREFERENCES, FULL_HD, {0, 228}},
        {"the preferences opened near the bottom", {0, 177 + 228}, WITH_PREFERENCES, FULL_HD, {0, 364}},
        {"the profile panel near the bottom", {40, 300}, WITH_PROFILES, FULL_HD, {40, 125}},
        {"below a top panel", {0, 0}, WINDOW, {0, 30, 1920, 1050}, {0, 30}},
        {"past the right edge", {1000, 10}, WINDOW, FULL_HD, {830, 10}},
        {"past the left edge", {-50, 10}, WINDOW, FULL_HD, {0, 10}},
        {"on a second screen", {1900, -5}, WINDOW, {1920, 0, 1280, 1024}, {1920, 0}},
        {"too tall: the bottom with OK and CANCEL stays", {0, 0}, WITH_PROFILES, {0, 0, 1280, 768}, {0, -187}},
        {"too wide: the right side with the close button stays", {0, 0}, WINDOW, {0, 0, 1024, 768}, {-66, 0}},
        {"no screen to keep within", {-5, 2000}, WINDOW, QRect(), {-5, 2000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keepOnScreen(c.window, c.extent, c.workArea), c.expected) << c.what;
    }
}

TEST(ChooseSkinScale, TakesTheLargestScaleAtOrBelowTheDesktopsThatFits) {
    const QSize needed = largestArrangement();
    EXPECT_EQ(needed, QSize(1090, 228 + 539 + 290)) << "the preferences above, the macro editor below";
    struct Case {
        double desktop;
        QSize workArea; // in the screen's pixels
        double expected;
    };
    // On 2560x1410 the height allows 1410 / 1057, about 1.33, so a desktop at 1.5 gets 1.25. On
    // 1366x728 not even 1.0 fits, yet 1.0 is expected: lack of room does not push the scale below
    // it. A desktop at 0.75 keeps 0.75.
    const Case cases[] = {
        {1.0, {1920, 1050}, 1.0}, {2.0, {3840, 2130}, 2.0},  {2.0, {1920, 1050}, 1.0},
        {1.5, {1920, 1050}, 1.0}, {1.5, {2560, 1410}, 1.25}, {1.75, {2560, 1600}, 1.5},
        {3.0, {3840, 2130}, 2.0}, {1.25, {1366, 728}, 1.0},  {0.75, {800, 600}, 0.75},
    };
    for (const Case& c : cases) {
        // Exact comparison of doubles works here because multiples of a quarter have exact binary
        // forms.
        EXPECT_EQ(chooseSkinScale(c.desktop, c.workArea, needed), c.expected)
            << "desktop " << c.desktop << " on " << c.workArea.width() << "x" << c.workArea.height();
    }
}

} // namespace
} // namespace vexa
