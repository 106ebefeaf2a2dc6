#pragma once

#include "workbench/controls/window_message.h"

#include <QImage>
#include <QWidget>

namespace vexa::gallery {

// A window that shows a skin picture as its background and ignores its controls' messages.
class SkinPanel : public QWidget, public WindowMessageTarget {
public:
    explicit SkinPanel(const QImage& background);
    void windowMessage(QWidget*, const WindowMessage&) override {}
    // Extra text drawn over the background.
    void addText(const QRect& rect, const QString& text, const QFont& font, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Text {
        QRect rect;
        QString text;
        QFont font;
        QColor colour;
    };
    QImage m_background;
    std::vector<Text> m_texts;
};

// Puts a control into a state the way the pointer would.
void hoverOver(QWidget* control);
void pressOn(QWidget* control);

} // namespace vexa::gallery
