/*
 * Provides a plain host window for skinned controls and the synthetic pointer events that put
 * controls into a state. The events are sent, not queued, so a control has already reacted when
 * hoverOver() or pressOn() returns and can be grabbed at once.
 */
#include "tools/gallery/skin_panel.h"

#include "workbench/controls/skin_text.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vexa::gallery {

SkinPanel::SkinPanel(const QImage& background) : m_background(background) {
    resize(background.size());
}

// Does not ask for a repaint, so the text appears the next time the panel is painted. Later texts
// are drawn over earlier ones.
void SkinPanel::addText(const QRect& rect, const QString& text, const QFont& font, const QColor& colour) {
    m_texts.push_back({rect, text, font, colour});
}

void SkinPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, m_background);
    for (const Text& text : m_texts) {
        painter.setFont(text.font);
        painter.setPen(text.colour);
        drawSingleLine(painter, text.rect, text.text, Qt::AlignLeft);
    }
}

// Sends an enter event and then a move without buttons, as a real pointer would cause. The point
// lies inside the control: (60, 10) for one of 100 x 20.
void hoverOver(QWidget* control) {
    const QPointF inside(control->width() * 0.6, control->height() * 0.5);
    QEnterEvent enter(inside, control->mapToGlobal(inside), control->mapToGlobal(inside));
    QCoreApplication::sendEvent(control, &enter);
    QMouseEvent move(QEvent::MouseMove, inside, control->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(control, &move);
}

// No release follows, so the control is left in its pressed state.
void pressOn(QWidget* control) {
    const QPointF inside(control->width() * 0.6, control->height() * 0.5);
    QMouseEvent press(QEvent::MouseButtonPress, inside, control->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(control, &press);
}

} // namespace vexa::gallery
