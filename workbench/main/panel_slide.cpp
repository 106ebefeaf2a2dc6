/*
 * Moves the window and resizes the panel in timer steps measured from the positions saved at the
 * start. Both open and close finish a running slide first, so its callback runs and the window is
 * at rest before its position is read.
 */
#include "workbench/main/panel_slide.h"

#include "workbench/main/main_panels.h"

#include <QWidget>

namespace vexa {

PanelSlide::PanelSlide() {
    m_timer.setInterval(STEP_INTERVAL_MS);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void PanelSlide::open(QWidget* window, QWidget* panel, std::function<void()> done) {
    finish();
    m_window = window;
    m_panel = panel;
    m_opening = true;
    m_start = window->pos();
    m_panelSize = panel->size();
    m_panelAt = m_start + QPoint(ABOVE_WINDOW.x(), SLIDE_PANEL_TOP);
    m_distance = 0;
    m_done = std::move(done);
    panel->setGeometry(QRect(m_panelAt, m_panelSize));
    panel->show();
    m_timer.start();
}

void PanelSlide::close(QWidget* window, QWidget* panel, std::function<void()> done) {
    finish();
    m_window = window;
    m_panel = panel;
    m_opening = false;
    m_start = window->pos();
    m_panelSize = panel->size();
    m_panelAt = panel->pos();
    m_distance = 0;
    m_done = std::move(done);
    m_timer.start();
}

void PanelSlide::step() {
    // Runs 5, 10, up to 225 in 45 steps, then jumps to 228 in the 46th, which ends the slide.
    m_distance = m_distance < SLIDE_LAST_STEP ? m_distance + SLIDE_STEP : SLIDE_DISTANCE;
    const int direction = m_opening ? 1 : -1;
    m_window->move(m_start + QPoint(0, direction * m_distance));
    if (m_distance < SLIDE_DISTANCE) {
        const int height = m_opening ? m_distance + 2 * SLIDE_PANEL_TOP : m_panelSize.height() - m_distance;
        m_panel->setGeometry(QRect(m_panelAt, QSize(m_panelSize.width(), std::max(0, height))));
        return;
    }
    m_timer.stop();
    // The last closing step moves only the window; the panel stays shown at its last height unless
    // `done` deals with it.
    if (m_opening) {
        m_panel->setGeometry(QRect(m_panelAt, m_panelSize));
    }
    // m_done is emptied before the call, so the callback may start another slide and set a new
    // one.
    if (std::function<void()> done = std::exchange(m_done, nullptr)) {
        done();
    }
}

void PanelSlide::finish() {
    // Ends because step() stops the timer at the full distance. `done` runs inside this loop, and
    // a slide it starts is finished here too.
    while (m_timer.isActive()) {
        step();
    }
}

} // namespace vexa
