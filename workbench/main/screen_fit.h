#pragma once

// How Workbench's windows fit the screen: where the main window goes so that it and its open panels stay
// within the work area (the screen without panels and docks), and the scale it is drawn at.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace vexa {

// Where a window at `position` goes so that `extent` (what it and its shown panels cover, relative to its
// top-left corner) lies within `workArea`, moved as little as needed. Along a side where the extent is
// larger than the work area its far end (right, bottom) stays inside: there are the window's close button
// and the OK and CANCEL of the window and of its panels. Without a work area (no screen) nothing moves.
QPoint keepOnScreen(QPoint position, const QRect& extent, const QRect& workArea);

// The most the main window and its panels cover at once: the preferences panel above it together with the
// tallest key editor below it, or the profile panel below it.
QSize largestArrangement();

// The scale to draw at: the largest of the desktop's scale and the quarter steps below it, down to 1, at
// which `needed` (in the windows' own pixels) fits `workArea` (in the screen's pixels); 1 when none does,
// and the desktop's own scale when that is 1 or less.
double chooseSkinScale(double desktopScale, QSize workArea, QSize needed);

// The factor for QT_SCALE_FACTOR that makes the running application draw at the scale chooseSkinScale
// picks for the primary screen (where the main window opens), counting a factor already set; nothing when
// the desktop's own scale fits. Qt takes the factor when the application object is made.
std::optional<double> scaleFactorToFit();

} // namespace vexa
