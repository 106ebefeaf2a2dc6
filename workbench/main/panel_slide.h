#pragma once

// The preferences panel's slide: the main window moves down while the panel appears above it, or back up
// while the panel shrinks. Each step is a turn of the event loop, so the window is drawn between steps and
// nothing waits.

#include <QObject>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <functional>

class QWidget;

namespace vexa {

class PanelSlide : public QObject {
public:
    // Milliseconds between two steps.
    static constexpr int STEP_INTERVAL_MS = 4;

    PanelSlide();

    // Moves `window` to `end` while `panel` grows at its place above the window's end; `done` runs after the
    // last step.
    void open(QWidget* window, QWidget* panel, QPoint end, std::function<void()> done);
    // Moves `window` to `end` while the open `panel` shrinks at its place.
    void close(QWidget* window, QWidget* panel, QPoint end, std::function<void()> done);

    bool running() const { return m_timer.isActive(); }
    // Takes the remaining steps at once.
    void finish();

private:
    void start(QWidget* window, QWidget* panel, QPoint end, bool opening, std::function<void()> done);
    void step();

    QTimer m_timer;
    QWidget* m_window = nullptr;
    QWidget* m_panel = nullptr;
    bool m_opening = false;
    QPoint m_start;
    QPoint m_end;
    QPoint m_panelAt;
    QSize m_panelSize;
    int m_distance = 0;
    std::function<void()> m_done;
};

} // namespace vexa
