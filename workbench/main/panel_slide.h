#pragma once

// The preferences panel's slide: the main window moves down while the panel appears above it, or back.
// Each step is a turn of the event loop, so the window is drawn between steps and nothing waits.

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

    // Shows `panel` growing above `window` while the window moves down; `done` runs after the last step.
    void open(QWidget* window, QWidget* panel, std::function<void()> done);
    // Shrinks the open `panel` while the window moves back up.
    void close(QWidget* window, QWidget* panel, std::function<void()> done);

    bool running() const { return m_timer.isActive(); }
    // Takes the remaining steps at once.
    void finish();

private:
    void step();

    QTimer m_timer;
    QWidget* m_window = nullptr;
    QWidget* m_panel = nullptr;
    bool m_opening = false;
    QPoint m_start;
    QPoint m_panelAt;
    QSize m_panelSize;
    int m_distance = 0;
    std::function<void()> m_done;
};

} // namespace vexa
