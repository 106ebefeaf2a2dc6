#pragma once

#include "workbench/controls/rgn_wnd.h"

#include <QImage>
#include <QTimer>

namespace vexa {

// A push or toggle button shaped like its picture, with normal, hover, pressed and disabled pictures.
// A completed click sends WM_COMMAND (identifier 0, the button's handle) to the parent.
class CRgnButton : public CRgnWnd {
public:
    enum State { STATE_NORMAL = 0, STATE_HOVER = 1, STATE_PRESSED = 2, STATE_DISABLED = 3 };

    // How long the hover face outlives the mouse leaving the button's shape.
    static constexpr int HOVER_TIMEOUT_MS = 50;

    explicit CRgnButton(QWidget* parent);

    // Called before Create, which shapes the button from the normal picture.
    void SetPictures(const QString& normal, const QString& hover, const QString& pressed, const QString& disabled);
    void SetToolTipText(const QString& text);

    int state() const { return m_state; }
    // The picture painting would show now.
    const QImage& currentPicture() const;

    bool m_toggleMode = false;
    bool m_latched = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void press(const QPoint& point);
    void hoverTimeout();
    void setState(int state);

    int m_state = STATE_NORMAL;
    QImage m_normal;
    QImage m_hover;
    QImage m_pressed;
    QImage m_disabled;
    QTimer m_hoverTimer;
    QPoint m_lastPoint{-1, -1};
};

} // namespace vexa
