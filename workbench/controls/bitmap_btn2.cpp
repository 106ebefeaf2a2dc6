/*
 * Draws a dialog button from pictures cut at its own rectangle, with either one line of text or a
 * key caption on top. The flags for hover and latching, together with Qt's pressed and enabled
 * states, decide the face at each paint, and the text colour also depends on whether the window is
 * active. Completed clicks go to the parent as a message.
 */
#include "workbench/controls/bitmap_btn2.h"

#include "workbench/controls/key_caption.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_text.h"
#include "workbench/controls/skin_window.h"
#include "workbench/controls/window_message.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vexa {

CBitmapBtn2::CBitmapBtn2(QWidget* parent) : QAbstractButton(parent) {
    prepareSkinnedPainting(this);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    QObject::connect(this, &QAbstractButton::clicked, this, [this] {
        sendToParent(this, {WM_COMMAND, 0, vexa::windowHandle(this)});
    });
}

void CBitmapBtn2::SetFaces(const QImage& normal, const QImage& over, const QImage& down, const QImage& disabled,
                           const QRect& rect) {
    const QImage* sources[] = {&normal, &over, &down, &disabled};
    for (int face = FACE_NORMAL; face <= FACE_DISABLED; ++face) {
        // A picture given for several faces is cut once and its faces share the pixels: a key's normal and
        // disabled faces always come from one picture, and pictures not decoded yet stand in as one.
        const QImage& source = *sources[face];
        // Only the slots before `face` are searched, since those are already cut. If the disabled
        // picture is the normal one, face 3 finds position 0 and takes m_faces[0], which QImage
        // shares without copying pixels.
        const auto cutBefore = std::find_if(sources, sources + face, [&source](const QImage* earlier) {
            // Copies of one QImage have the same cacheKey, so separate objects with the same
            // picture match too. A null picture is never matched and goes to CopyBitmapArea.
            return !source.isNull() && earlier->cacheKey() == source.cacheKey();
        });
        if (cutBefore != sources + face) {
            m_faces[face] = m_faces[cutBefore - sources];
        } else {
            CopyBitmapArea(m_faces[face], source, rect);
        }
    }
    setGeometry(rect);
    // The button may have moved away from the pointer, so the old hover no longer counts; the next
    // enter or move sets it again.
    m_hover = false;
    update();
}

void CBitmapBtn2::SetText(const QString& text) {
    m_text = text;
    update();
}

void CBitmapBtn2::SetCaptionArea(const QRect& area) {
    m_captionArea = area;
    update();
}

void CBitmapBtn2::SetLatched(bool latched) {
    if (m_latched != latched) {
        m_latched = latched;
        update();
    }
}

void CBitmapBtn2::SetToolTipText(const QString& text) {
    setToolTip(text);
}

void CBitmapBtn2::setHover(bool hover) {
    if (m_hover != hover) {
        m_hover = hover;
        update();
    }
}

CBitmapBtn2::Face CBitmapBtn2::currentFace() const {
    // Latched and pressed come before the enabled test, so a latched button keeps its down face
    // while disabled, though its text takes the disabled colour.
    if (m_latched || isDown()) {
        return FACE_DOWN;
    }
    if (!isEnabled()) {
        return FACE_DISABLED;
    }
    return m_hover ? FACE_OVER : FACE_NORMAL;
}

quint32 CBitmapBtn2::currentTextColor() const {
    if (!isEnabled()) {
        return DISABLED_TEXT_COLOR;
    }
    // In an inactive window the text keeps its normal colour even while the face shows hover or
    // press.
    const bool active = window()->isActiveWindow();
    switch (currentFace()) {
    case FACE_DOWN:
        return active ? m_pressedTextColor : m_normalTextColor;
    case FACE_OVER:
        return active ? m_hoverTextColor : m_normalTextColor;
    default:
        return m_normalTextColor;
    }
}

QRect CBitmapBtn2::textArea() const {
    switch (m_textAlignment) {
    case 0:
        return rect();
    case 1:
        // A button 100 wide leaves 92 pixels for left-aligned text, starting at 3; the default
        // case leaves 80, starting at 0.
        return rect().adjusted(3, 0, -5, 0);
    default:
        return rect().adjusted(0, 0, -20, 0);
    }
}

void CBitmapBtn2::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QImage& face = m_faces[currentFace()];
    if (!face.isNull()) {
        painter.drawImage(0, 0, face);
    }
    if (m_text.isEmpty()) {
        return;
    }
    painter.setPen(colorFromColorRef(currentTextColor()));
    // A default QRect is invalid, so a button that was never given a caption area draws one line.
    // Passing an empty QRect to SetCaptionArea switches back to that.
    if (m_captionArea.isValid()) {
        drawKeyCaption(painter, m_captionArea, m_text);
        return;
    }
    painter.setFont(skinFont(QString::fromLatin1(FACE_ARIAL), m_fontHeight, 400));
    // The cases here mirror those in textArea: a new alignment value has to be added in both
    // places, or the text is aligned within the wrong margins.
    const Qt::Alignment horizontal =
        m_textAlignment == 0 ? Qt::AlignHCenter : (m_textAlignment == 1 ? Qt::AlignLeft : Qt::AlignRight);
    drawSingleLine(painter, textArea(), m_text, horizontal);
}

void CBitmapBtn2::mousePressEvent(QMouseEvent* event) {
    // Activation is requested before the base class handles the press, because the pressed text
    // colour is used only in an active window.
    if (QWidget* owner = window(); !owner->isActiveWindow()) {
        owner->activateWindow();
    }
    QAbstractButton::mousePressEvent(event);
}

void CBitmapBtn2::mouseMoveEvent(QMouseEvent* event) {
    if (rect().contains(event->position().toPoint())) {
        setHover(true);
    }
    QAbstractButton::mouseMoveEvent(event);
}

void CBitmapBtn2::enterEvent(QEnterEvent* event) {
    // A disabled button still hears the pointer come and go; it takes no click, so it shows no hover.
    setHover(isEnabled());
    QAbstractButton::enterEvent(event);
}

void CBitmapBtn2::leaveEvent(QEvent* event) {
    setHover(false);
    QAbstractButton::leaveEvent(event);
}

void CBitmapBtn2::hideEvent(QHideEvent* event) {
    // A window hidden under the pointer (an editor closed with its OK) sends its buttons no leave; shown
    // again, they would light up where the pointer no longer is.
    setHover(false);
    QAbstractButton::hideEvent(event);
}

void CBitmapBtn2::changeEvent(QEvent* event) {
    // The disabled face hides a hover but does not clear it; without this, the button could light
    // up when enabled again with the pointer elsewhere.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        setHover(false);
    }
    QAbstractButton::changeEvent(event);
}

} // namespace vexa
