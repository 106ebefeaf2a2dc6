/*
 * Cuts a child widget to the shape of a picture and follows a left-button press over it.
 * CreateRegionFromFile fills m_hitRegion, and the tracking methods test points against it. Until a
 * shape has loaded the region is empty, so no point counts as inside.
 */
#include "workbench/controls/rgn_wnd.h"

#include "workbench/controls/colour_key_region.h"
#include "workbench/controls/skin_window.h"

#include <QMouseEvent>

namespace vexa {

CRgnWnd::CRgnWnd(QWidget* parent) : QWidget(parent) {
    prepareSkinnedPainting(this);
    // Without tracking, Qt reports moves only while a button is held, and CRgnButton could not
    // show its hover face.
    setMouseTracking(true);
    resize(0, 0);
}

bool CRgnWnd::CreateRegionFromFile(const QString& path) {
    std::optional<ColourKeyRegion> shape = ReadColourKeyRegion(path);
    if (!shape) {
        return false;
    }
    m_hitRegion = shape->region;
    applyWindowRegion(this, m_hitRegion);
    setGeometry(0, 0, shape->size.width(), shape->size.height());
    update();
    return true;
}

void CRgnWnd::Create(const QPoint& topLeft) {
    CreateRegionFromFile(m_normalPath);
    // The move has to follow the shape, because CreateRegionFromFile puts the window at (0, 0).
    move(topLeft);
    show();
}

void CRgnWnd::trackPress(const QPoint& point) {
    m_capturing = true;
    m_pressedInside = m_hitRegion.contains(point);
}

void CRgnWnd::trackRelease() {
    m_capturing = false;
    m_pressedInside = false;
    update();
}

void CRgnWnd::trackMove(const QPoint& point) {
    if (!m_capturing) {
        return;
    }
    const bool inside = m_hitRegion.contains(point);
    // Only crossing the shape's edge repaints; moves that stay on one side cost nothing more than
    // the test.
    if (inside != m_pressedInside) {
        m_pressedInside = inside;
        update();
    }
}

void CRgnWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        trackPress(event->position().toPoint());
    }
}

void CRgnWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void CRgnWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        trackRelease();
    }
}

void CRgnWnd::mouseMoveEvent(QMouseEvent* event) {
    trackMove(event->position().toPoint());
}

} // namespace vexa
