#pragma once

#include "tools/skingen/skin_style.h"
#include "tools/skingen/skin_writer.h"

#include <functional>
#include <vector>

namespace vexa::skingen {

enum class Part { Button, Glyph, Field, DropDown, Radio, Check };

struct Element {
    Part part;
    QRect rect;
    ButtonLook look = STANDARD_BUTTON;
    Glyph glyph = Glyph::None;
};

// A skinned dialog: its picture set "<base>_normal.jpg", "_over.jpg", "_down.jpg" and "_mask.bmp".
struct DialogSkin {
    QString base;
    QSize size;
    QRect title;
    bool titleBand = false;
    std::vector<Element> elements;
    // Extra drawing on every state, behind the elements.
    std::function<void(QPainter&)> decoration;
};

QPainterPath dialogOutline(QSize size);
QImage renderDialog(const DialogSkin& dialog, State state);
void writeDialog(SkinWriter& writer, const DialogSkin& dialog);

// Every dialog of Workbench.
std::vector<DialogSkin> dialogSkins();
void writeDialogSkins(SkinWriter& writer);

// Shared light look for buttons whose windows draw black text.
extern const ButtonLook LIGHT_BUTTON;

} // namespace vexa::skingen
