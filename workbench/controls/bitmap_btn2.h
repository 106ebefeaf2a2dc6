#pragma once

#include <QAbstractButton>
#include <QImage>

namespace vexa {

// The button of the skinned dialogs: its faces are cut from the dialog's full-window normal, over and down
// pictures at the button's rectangle, so it looks like a part of the dialog that lights up. A completed
// click sends WM_COMMAND (identifier 0, the button's handle) to the parent.
class CBitmapBtn2 : public QAbstractButton {
public:
    enum Face { FACE_NORMAL, FACE_OVER, FACE_DOWN, FACE_DISABLED };

    explicit CBitmapBtn2(QWidget* parent);

    // Cuts the four faces at `rect` (the button's rectangle in the parent) and places the button there.
    void SetFaces(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled,
                  const QRect& rect);
    void SetText(const QString& text);
    // With an area, the text is a key caption fitted into that part of the button (key_caption.h)
    // instead of one line across it.
    void SetCaptionArea(const QRect& area);
    void SetLatched(bool latched);
    void SetToolTipText(const QString& text);

    bool latched() const { return m_latched; }
    bool hover() const { return m_hover; }
    const QString& text() const { return m_text; }

    // The face and text colour painting would use now.
    Face currentFace() const;
    quint32 currentTextColor() const;

    // 0 centred, 1 left (3 pixels in from the left, 5 from the right), other values right (20 pixels in).
    int m_textAlignment = 0;
    int m_fontHeight = 16;
    quint32 m_normalTextColor = 0;
    quint32 m_hoverTextColor = 0;
    quint32 m_pressedTextColor = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHover(bool hover);
    QRect textArea() const;

    bool m_latched = false;
    bool m_hover = false;
    QImage m_faces[4];
    QString m_text;
    QRect m_captionArea;
};

} // namespace vexa
