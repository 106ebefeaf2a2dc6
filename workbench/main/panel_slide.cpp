#include "workbench/main/panel_slide.h"

#include "workbench/main/main_panels.h"

#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace vexa {

PanelSlide::PanelSlide() {
    m_timer.setInterval(STEP_INTERVAL_MS);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
}

void PanelSlide::open(QWidget* window, QWidget* panel, QPoint end, std::function<void()> done) {
    finish();
    // The panel grows where it stands once open, above the window's end; it starts as the strip the
    // window's first step uncovers.
    start(window, panel, end, true, std::move(done));
    m_panelAt = end + ABOVE_WINDOW;
    panel->setGeometry(QRect(m_panelAt, QSize(m_panelSize.width(), 0)));
    panel->show();
}

void PanelSlide::close(QWidget* window, QWidget* panel, QPoint end, std::function<void()> done) {
    finish();
    start(window, panel, end, false, std::move(done));
    m_panelAt = panel->pos();
}

void PanelSlide::start(QWidget* window, QWidget* panel, QPoint end, bool opening, std::function<void()> done) {
    m_window = window;
    m_panel = panel;
    m_opening = opening;
    m_start = window->pos();
    m_end = end;
    m_panelSize = panel->size();
    m_distance = 0;
    m_done = std::move(done);
    m_timer.start();
}

void PanelSlide::step() {
    const int total = std::abs(m_end.y() - m_start.y());
    m_distance = std::min(m_distance + SLIDE_STEP, total);
    const int direction = m_end.y() >= m_start.y() ? 1 : -1;
    m_window->move(m_end.x(), m_start.y() + direction * m_distance);
    if (m_distance < total) {
        // The panel's edge next to the window travels with it.
        const int left = total - m_distance;
        const int height = m_opening ? m_panelSize.height() - left : left * m_panelSize.height() / total;
        m_panel->setGeometry(QRect(m_panelAt, QSize(m_panelSize.width(), std::max(0, height))));
        return;
    }
    m_timer.stop();
    if (m_opening) {
        m_panel->setGeometry(QRect(m_panelAt, m_panelSize));
    }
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
