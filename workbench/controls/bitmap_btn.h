#pragma once

#include <QAbstractButton>
#include <QImage>

namespace vexa {

// The item button of the bitmap menus and the command button of the main window. Its faces are cut from
// full-window pictures; it has more text options than CBitmapBtn2 and passes every mouse move on to its
// parent as WM_MOUSEMOVE with the point in screen coordinates. A completed click sends WM_COMMAND
// (identifier 0, the button's handle) to the parent.
class CBitmapBtn : public QAbstractButton {
public:
    enum Face { FACE_NORMAL, FACE_OVER, FACE_DOWN, FACE_DISABLED };

    explicit CBitmapBtn(QWidget* parent);

    // Cuts the four faces at (x, y, width, height) of the pictures; a null picture gives no face. The
    // button is placed at that rectangle.
    void SetFaces(const QRect& area, const QImage& normal, const QImage& over, const QImage& down,
                  const QImage& disabled);
    void SetText(const QString& text);
    void SetHeldHover(bool held);
    // A selected button shows its down face and pressed text colour whatever the mouse does; the main
    // window's layer buttons are a radio group through it.
    void SetSelected(bool selected);
    void SetToolTipText(const QString& text);

    const QString& text() const { return m_text; }
    bool hover() const { return m_hover; }
    bool heldHover() const { return m_heldHover; }
    bool selected() const { return m_selected; }

    Face currentFace() const;
    quint32 currentTextColor() const;

    bool m_current = false;
    bool m_textRectMode = false;
    QRect m_textRect;
    int m_fontHeight = 16;
    // 0 the caption face, 1 "Arial".
    int m_fontChoice = 0;
    int m_fontWeight = 500;
    int m_textXOffset = 0;
    // 2 rotated 90 degrees, 3 rotated 270 degrees, 4 left, 5 right, other values centred.
    int m_textAlignment = 0;
    quint32 m_normalTextColor = 0x0000D2;
    quint32 m_hoverTextColor = 0xFFFFFF;
    quint32 m_pressedTextColor = 0xFFFFFF;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHover(bool hover);
    void drawText(QPainter& painter) const;
    void clicked();

    bool m_heldHover = false;
    bool m_hover = false;
    bool m_selected = false;
    QImage m_faces[4];
    QString m_text;
};

} // namespace vexa
