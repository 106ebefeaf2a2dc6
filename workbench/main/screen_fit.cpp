#include "workbench/main/screen_fit.h"

#include "workbench/controls/skin_layouts.h"
#include "workbench/main/main_panels.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace vexa {

namespace {

// The offset along one side that brings [start, start + length) into [areaStart, areaStart + areaLength).
int shiftIntoArea(int start, int length, int areaStart, int areaLength) {
    if (length > areaLength) {
        return areaStart + areaLength - (start + length);
    }
    if (start < areaStart) {
        return areaStart - start;
    }
    const int overshoot = start + length - (areaStart + areaLength);
    return overshoot > 0 ? -overshoot : 0;
}

constexpr double SCALE_STEP = 0.25;

} // namespace

QPoint keepOnScreen(QPoint position, const QRect& extent, const QRect& workArea) {
    if (workArea.isEmpty()) {
        return position;
    }
    const QRect placed = extent.translated(position);
    return position + QPoint(shiftIntoArea(placed.left(), placed.width(), workArea.left(), workArea.width()),
                             shiftIntoArea(placed.top(), placed.height(), workArea.top(), workArea.height()));
}

QSize largestArrangement() {
    namespace L = layout;
    const QRect window(QPoint(0, 0), L::main_window::SIZE);
    // A key editor may open while the preferences panel is open; the profile panel closes that panel first.
    QRect withPreferences = window.united(QRect(ABOVE_WINDOW, L::preferences::SIZE));
    for (const QSize editor : {L::single_key::SIZE, L::macro_editor::SIZE, L::mouse_function::SIZE}) {
        withPreferences = withPreferences.united(QRect(BELOW_WINDOW, editor));
    }
    const QRect withProfiles = window.united(QRect(BELOW_WINDOW, L::profile_settings::SIZE));
    return withPreferences.size().expandedTo(withProfiles.size());
}

double chooseSkinScale(double desktopScale, QSize workArea, QSize needed) {
    if (desktopScale <= 1.0) {
        return desktopScale;
    }
    const auto fits = [&](double scale) {
        return std::ceil(needed.width() * scale) <= workArea.width() &&
               std::ceil(needed.height() * scale) <= workArea.height();
    };
    if (fits(desktopScale)) {
        return desktopScale;
    }
    for (double scale = std::floor(desktopScale / SCALE_STEP) * SCALE_STEP; scale > 1.0; scale -= SCALE_STEP) {
        if (scale < desktopScale && fits(scale)) {
            return scale;
        }
    }
    return 1.0;
}

std::optional<double> scaleFactorToFit() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    const double desktop = screen->devicePixelRatio();
    const QSize workArea = (QSizeF(screen->availableGeometry().size()) * desktop).toSize();
    const double chosen = chooseSkinScale(desktop, workArea, largestArrangement());
    if (chosen >= desktop) {
        return std::nullopt;
    }
    bool given = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&given);
    return (given && factor > 0 ? factor : 1.0) * chosen / desktop;
}

} // namespace vexa
