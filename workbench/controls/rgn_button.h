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
    // A caption drawn over the picture, fitted into `area` as on the keys of the keyboard picture.
    void SetCaption(const QString& text, const QRect& area);

    const QString& text() const { return m_text; }
    int state() const { return m_state; }
    // The picture painting would show now.
    const QImage& currentPicture() const;

    bool m_toggleMode = false;
    bool m_latched = false;
    // The caption's colour while latched or pressed, and otherwise.
    quint32 m_normalTextColor = 0xFFFFFF;
    quint32 m_pressedTextColor = 0x000000;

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
    QString m_text;
    QRect m_captionArea;
};

} // namespace vexa
