/*
 * Produces the pictures of the profile switch dialog, the About box and the mouse buttons, and
 * holds the layer colours used across the tool. The dialog is described as a list of elements and
 * rendered by a shared function, with a decoration callback swapped between renderings. The About
 * box is painted directly, once per state. The mouse buttons are built as region shapes from fixed
 * sizes, which compile-time checks tie to the window layouts.
 */
#include "tools/skingen/other_skins.h"

#include "tools/skingen/dialog_skins.h"
#include "tools/skingen/region_picture.h"
#include "workbench/controls/skin_layouts.h"

namespace vexa::skingen {

QColor layerColour(int layer) {
    const QColor colours[] = {QColor(0, 150, 255), QColor(40, 210, 90), QColor(255, 80, 20)};
    // Clamping keeps the index inside the array: -1 gives the first colour and 5 the third.
    return colours[std::clamp(layer, 0, 2)];
}

// Only the resting picture exists once per layer; the over and down pictures are shared by all
// three layers.
void writeProfileSwitchSkin(SkinWriter& writer) {
    namespace P = vexa::layout::profile_switch;
    DialogSkin skin{QStringLiteral("profile switch"), P::SIZE, QRect(), false, {}, {}};
    for (auto [rect, glyph] : {std::pair{P::PROFILE_UP, Glyph::ArrowUp}, std::pair{P::PROFILE_DOWN, Glyph::ArrowDown},
                               std::pair{P::LAYER_UP, Glyph::ArrowUp}, std::pair{P::LAYER_DOWN, Glyph::ArrowDown}}) {
        // The four arrows use the standard look, whereas OK and Cancel below take the light one.
        skin.elements.push_back({Part::Glyph, rect, STANDARD_BUTTON, glyph});
    }
    skin.elements.push_back({Part::Check, P::NOTICE_BOX, STANDARD_BUTTON, Glyph::None});
    skin.elements.push_back({Part::Button, P::OK, LIGHT_BUTTON, Glyph::None});
    skin.elements.push_back({Part::Button, P::CANCEL, LIGHT_BUTTON, Glyph::None});
    for (int layer = 0; layer < 3; ++layer) {
        // The background tells which layer the switch is set up from.
        skin.decoration = [layer](QPainter& painter) {
            // The callback holds its own copy of the layer number. It is replaced on each pass
            // before rendering, so every background gets its own colour.
            painter.fillRect(QRect(20, 24, 4, 100), layerColour(layer));
            painter.fillRect(QRect(20, 128, 420, 1), QColor(255, 255, 255, 30));
        };
        writer.jpg(QStringLiteral("profile switch_normal%1.jpg").arg(layer + 1), renderDialog(skin, State::Normal));
    }
    // Without this reset the third layer's bar would stay on the skin and appear in the shared
    // over and down pictures.
    skin.decoration = {};
    writer.jpg(QStringLiteral("profile switch_over.jpg"), renderDialog(skin, State::Over));
    writer.jpg(QStringLiteral("profile switch_down.jpg"), renderDialog(skin, State::Down));
    writer.mask(QStringLiteral("profile switch_mask.bmp"), P::SIZE, dialogOutline(P::SIZE));
}

void writeAboutSkin(SkinWriter& writer) {
    namespace A = vexa::layout::about;
    const ButtonLook okLook{Face::Light, Face::Glow, Face::DeepAccent, Face::DeepAccent};
    const char* names[] = {"about_n.png", "about_o.png", "about_d.png"};
    const State states[] = {State::Normal, State::Over, State::Down};
    // The name and state arrays run in parallel, so index 1 pairs about_o.png with Over; a new
    // entry has to go into both at the same place.
    for (int i = 0; i < 3; ++i) {
        QImage picture = canvas(A::SIZE, true);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // The About box has no window region, so its picture fills the whole rectangle.
        paintBody(painter, roundedOutline(QRect(QPoint(0, 0), A::SIZE), 0));
        paintText(painter, QRect(16, 14, 300, 34), QStringLiteral("VEXA"), 30, 800, palette::ORANGE);
        paintText(painter, QRect(112, 22, 220, 22), QStringLiteral("keyboard workbench"), 14, 400, palette::MUTED);
        painter.fillRect(QRect(16, 56, 318, 1), QColor(255, 175, 0, 120));
        paintButton(painter, A::OK, states[i], okLook);
        paintButton(painter, A::CLOSE, states[i], STANDARD_BUTTON);
        paintGlyph(painter, QRectF(A::CLOSE.adjusted(9, 6, -9, -6)), Glyph::Close, glyphColour(states[i]));
        // Ending the painter finishes all drawing and releases the image before it is passed to
        // the writer.
        painter.end();
        writer.png(QString::fromLatin1(names[i]), picture);
    }
}

void writeMouseButtonSkins(SkinWriter& writer) {
    namespace E = vexa::layout::macro_editor;
    namespace M = vexa::layout::mouse_function;
    // The mouse-function dialog: two wide buttons either side of a wheel column.
    writeRegionPictures(writer, QStringLiteral("mouse left"), mouseButtonShape(QSize(66, 85), 54, true, 6, 70));
    writeRegionPictures(writer, QStringLiteral("mouse right"), mouseButtonShape(QSize(66, 85), 12, false, 6, 70));
    writeRegionPictures(writer, QStringLiteral("mouse up"), wheelShape(QSize(24, 14), Glyph::ArrowUp));
    writeRegionPictures(writer, QStringLiteral("mouse middle"), wheelShape(QSize(24, 31), Glyph::None));
    writeRegionPictures(writer, QStringLiteral("mouse down"), wheelShape(QSize(24, 14), Glyph::ArrowDown));
    // The left picture is 66 wide, so the right one must start 66 further on for the two to meet.
    // The wheel starts at 54 and is 24 wide, ending at 78, which is 12 into the right picture:
    // hence the notch values 54 and 12. A layout change that breaks this stops the build.
    static_assert(M::RIGHT.x() - M::LEFT.x() == 66 && M::WHEEL_UP.x() - M::LEFT.x() == 54);
    // The macro editor's smaller mouse.
    writeRegionPictures(writer, QStringLiteral("macro mouse left"), mouseButtonShape(QSize(47, 70), 40, true, 16, 46));
    writeRegionPictures(writer, QStringLiteral("macro mouse right"), mouseButtonShape(QSize(47, 70), 7, false, 16, 46));
    writeRegionPictures(writer, QStringLiteral("macro mouse middle"), wheelShape(QSize(14, 26), Glyph::None));
    // The same sum for the smaller mouse: the wheel runs from 40 to 54, and 54 less the left
    // button's 47 gives the right notch of 7.
    static_assert(E::MOUSE_RIGHT.x() - E::MOUSE_LEFT.x() == 47 && E::MOUSE_MIDDLE.x() - E::MOUSE_LEFT.x() == 40);
}

} // namespace vexa::skingen
