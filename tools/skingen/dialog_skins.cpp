/*
 * Describes the skin of each dialog as data and paints it into picture files. One function per
 * dialog lists its elements at rectangles taken from the shared layouts, with an optional
 * decoration for what is not an element. renderDialog paints such a description in one state, and
 * writeDialog stores the three states plus a mask. Since the rectangles come from the layout
 * header, the painted controls follow a change there, but literal coordinates in the decorations
 * do not.
 */
#include "tools/skingen/dialog_skins.h"

#include "workbench/controls/skin_layouts.h"

namespace vexa::skingen {

const ButtonLook LIGHT_BUTTON{Face::Light, Face::Accent, Face::DeepAccent, Face::DeepAccent};

namespace {

namespace L = vexa::layout;

// Looks like a field at first and glows in the other three places; the preferences dialog uses it.
const ButtonLook FIELD_BUTTON{Face::Field, Face::Glow, Face::Glow, Face::Glow};

Element button(QRect rect, ButtonLook look = LIGHT_BUTTON) {
    return {Part::Button, rect, look, Glyph::None};
}

Element glyphButton(QRect rect, Glyph glyph) {
    return {Part::Glyph, rect, STANDARD_BUTTON, glyph};
}

// For parts that paintElement draws without reading look or glyph; the values given for those two
// are only fillers.
Element simple(Part part, QRect rect) {
    return {part, rect, STANDARD_BUTTON, Glyph::None};
}

// The state reaches every part except Field, which therefore looks the same in all the pictures of
// a dialog.
void paintElement(QPainter& painter, const Element& element, State state) {
    switch (element.part) {
    case Part::Button:
        paintButton(painter, element.rect, state, element.look);
        break;
    case Part::Glyph: {
        paintButton(painter, element.rect, state, element.look);
        // Small buttons (the profile switch's arrows, 13 x 8) keep most of their face for the glyph.
        const bool small = std::min(element.rect.width(), element.rect.height()) < 16;
        // A 13 x 8 button gets inset 2 and leaves a glyph area of 7 x 6. A 24 x 24 button gets
        // max(4, 24 / 4) = 6 and leaves 10 x 12, as the sides lose one pixel more than the inset.
        const int inset = small ? 2 : std::max(4, std::min(element.rect.width(), element.rect.height()) / 4);
        const QRectF area =
            QRectF(element.rect).adjusted(inset + 1, small ? 1 : inset, -inset - 1, small ? -1 : -inset);
        paintGlyph(painter, area, element.glyph, glyphColour(state));
        break;
    }
    case Part::Field:
        paintField(painter, element.rect);
        break;
    case Part::DropDown:
        paintDropDown(painter, element.rect, state);
        break;
    case Part::Radio:
    case Part::Check:
        paintChoice(painter, element.rect, state, element.part == Part::Radio);
        break;
    }
}

DialogSkin macroEditor() {
    namespace M = L::macro_editor;
    // The values are, in order: file name stem, size, title rectangle, whether the title has a
    // band, elements and decoration.
    DialogSkin skin{QStringLiteral("macro"), M::SIZE, M::TITLE, false, {}, {}};
    skin.elements.push_back(simple(Part::Field, M::EVENT_LIST));
    const Glyph tools[] = {Glyph::Record,   Glyph::Stop,   Glyph::Up,          Glyph::Down,  Glyph::Copy,
                           Glyph::AddDelay, Glyph::Select, Glyph::SelectDelay, Glyph::Delete};
    // Glyphs and rectangles are paired by index, so the list above must keep the order of
    // M::TOOLS.
    for (int i = 0; i < 9; ++i) {
        skin.elements.push_back(glyphButton(M::TOOLS[i], tools[i]));
    }
    for (QRect menu : {M::PAUSE_STEP_MENU, M::PAUSE_RECORDING_MENU, M::REPEAT_COUNT_MENU, M::PAUSE_LENGTH_MENU}) {
        skin.elements.push_back(simple(Part::DropDown, menu));
    }
    // The first three choices are radio buttons; the fourth, added after the loop, is a check box.
    for (int i = 0; i < 3; ++i) {
        skin.elements.push_back(simple(Part::Radio, M::CHOICES[i]));
    }
    skin.elements.push_back(simple(Part::Check, M::CHOICES[3]));
    skin.elements.push_back(button(M::OK));
    skin.elements.push_back(button(M::CANCEL));
    skin.decoration = [](QPainter& painter) {
        // The recorder's tools sit on a strip of their own.
        paintFace(painter, QRect(198, 46, 272, 37), Face::Field, palette::ORANGE, 4);
        // Overlaps the right end of the strip in columns 466 to 469 and is painted after it, so it
        // lies on top there.
        paintFace(painter, QRect(466, 52, 108, 90), Face::Field, palette::ORANGE, 10);
    };
    return skin;
}

DialogSkin singleKey() {
    namespace S = L::single_key;
    return {QStringLiteral("key behavior"),
            S::SIZE,
            S::TITLE,
            false,
            {simple(Part::Field, S::KEY_FIELD), button(S::OK), button(S::CANCEL)},
            {}};
}

DialogSkin mouseFunction() {
    namespace M = L::mouse_function;
    // Only OK and Cancel are elements. The mouse buttons have bitmaps of their own and are
    // separate controls, so they are not painted into this skin.
    DialogSkin skin{QStringLiteral("mouse button"), M::SIZE, M::TITLE, false, {button(M::OK), button(M::CANCEL)}, {}};
    skin.decoration = [](QPainter& painter) {
        // A soft plate behind the mouse pictures.
        paintFace(painter, QRect(112, 42, 160, 96), Face::Field, palette::ORANGE, 12);
    };
    return skin;
}

DialogSkin profileSettings() {
    namespace P = L::profile_settings;
    DialogSkin skin{QStringLiteral("profile selection"), P::SIZE, P::TITLE, false, {}, {}};
    // The same four faces as LIGHT_BUTTON, but a separate value: a change to that one does not
    // reach the row buttons.
    const ButtonLook rowReset{Face::Light, Face::Accent, Face::DeepAccent, Face::DeepAccent};
    for (int row = 0; row < P::ROWS; ++row) {
        skin.elements.push_back(simple(Part::Check, P::autoButton(row)));
        skin.elements.push_back(button(P::resetButton(row), rowReset));
    }
    skin.elements.push_back(button(P::EXPORT, STANDARD_BUTTON));
    skin.elements.push_back(button(P::IMPORT, STANDARD_BUTTON));
    skin.elements.push_back(button(P::OK));
    skin.elements.push_back(button(P::CANCEL));
    skin.decoration = [](QPainter& painter) {
        // Raising the top edge by the height less one leaves just the lowest pixel row of the
        // headings, which makes an underline.
        painter.fillRect(P::HEADINGS.adjusted(0, P::HEADINGS.height() - 1, 0, 0), palette::ORANGE);
        // The list's frame grows by 22 pixels for each row. It is a decoration and not an element
        // so that it is painted before the check boxes and reset buttons that lie on it.
        paintField(painter, QRect(12, 88, 514, 22 * P::ROWS + 6));
    };
    return skin;
}

DialogSkin preferences() {
    namespace P = L::preferences;
    DialogSkin skin{QStringLiteral("advance"),
                    P::SIZE,
                    P::TITLE,
                    false,
                    {button(P::HOT_KEY, FIELD_BUTTON), button(P::MEDIA_PLAYER, FIELD_BUTTON),
                     button(P::CHECK, FIELD_BUTTON), button(P::OK), button(P::CANCEL)},
                    {}};
    skin.decoration = [](QPainter& painter) {
        // The panel hangs from the main window: its title sits on an orange tab.
        paintTitleBand(painter, QRect(300, 2, 170, 32));
        // A line one pixel high; alpha 90 of 255 lets about two thirds of the body show through.
        painter.fillRect(QRect(40, 58, 420, 1), QColor(255, 175, 0, 90));
    };
    return skin;
}

DialogSkin quickSwitch() {
    namespace Q = L::quick_switch;
    // Differs from FIELD_BUTTON in the last two faces, which are a deep accent instead of a glow.
    const ButtonLook selector{Face::Field, Face::Glow, Face::DeepAccent, Face::DeepAccent};
    return {
        QStringLiteral("quick switch"),
        Q::SIZE,
        Q::TITLE,
        false,
        {button(Q::DEFAULT_SELECTOR, selector), button(Q::CUSTOM_SELECTOR, selector),
         simple(Part::DropDown, Q::FIRST_MODIFIER), simple(Part::DropDown, Q::SECOND_MODIFIER),
         simple(Part::Field, Q::KEY), button(Q::OK), button(Q::CANCEL)},
        [](QPainter& painter) {
            // The plus signs stand at fixed places, so moving the modifier or key fields in the
            // layout means moving these too.
            paintText(painter, QRect(116, 100, 21, 16), QStringLiteral("+"), 16, 700, palette::MUTED, Qt::AlignHCenter);
            paintText(painter, QRect(206, 100, 22, 16), QStringLiteral("+"), 16, 700, palette::MUTED, Qt::AlignHCenter);
        }};
}

DialogSkin programLaunch() {
    namespace P = L::program_launch;
    return {QStringLiteral("program selection"),
            P::SIZE,
            P::TITLE,
            false,
            {button(P::BROWSE, STANDARD_BUTTON), button(P::OK), button(P::CANCEL)},
            {}};
}

DialogSkin warning() {
    namespace W = L::warning;
    // The one dialog here with a title band; the others get an accent at their title instead.
    return {QStringLiteral("warning"), W::SIZE, W::TITLE, true, {button(W::OK), button(W::CANCEL)}, {}};
}

} // namespace

// Used for both the painted body and the mask, so that the picture and the window's shape agree.
QPainterPath dialogOutline(QSize size) {
    return roundedOutline(QRect(QPoint(0, 0), size), 10);
}

// Paints from back to front: body, title, decoration, elements. Decorations may therefore lie
// under the controls, and an element covers whatever was drawn at its place.
QImage renderDialog(const DialogSkin& dialog, State state) {
    QImage picture = canvas(dialog.size, false);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = dialogOutline(dialog.size);
    paintBody(painter, outline);
    if (dialog.titleBand) {
        painter.save();
        // The band is a plain rectangle across the full width; the clip keeps it out of the
        // rounded corners. The restore lifts the clip again for the rest of the painting.
        painter.setClipPath(outline);
        // bottom() is the last row inside the title, so the band ends four rows below it: a last
        // row of 23 gives a height of 28, rows 0 to 27.
        paintTitleBand(painter, QRect(0, 0, dialog.size.width(), dialog.title.bottom() + 5));
        painter.restore();
    } else if (!dialog.title.isEmpty()) {
        paintTitleAccent(painter, dialog.title);
    }
    // Several dialogs leave the decoration empty, and an empty function must not be called.
    if (dialog.decoration) {
        dialog.decoration(painter);
    }
    for (const Element& element : dialog.elements) {
        paintElement(painter, element, state);
    }
    return picture;
}

// Each picture shows the whole dialog with all its elements in one state, so a control can take
// its face from any of them at its own rectangle. The stem must match the name the program loads,
// such as "warning_over.jpg". One mask is enough because the outline does not depend on the state.
void writeDialog(SkinWriter& writer, const DialogSkin& dialog) {
    writer.jpg(dialog.base + QStringLiteral("_normal.jpg"), renderDialog(dialog, State::Normal));
    writer.jpg(dialog.base + QStringLiteral("_over.jpg"), renderDialog(dialog, State::Over));
    writer.jpg(dialog.base + QStringLiteral("_down.jpg"), renderDialog(dialog, State::Down));
    writer.mask(dialog.base + QStringLiteral("_mask.bmp"), dialog.size, dialogOutline(dialog.size));
}

// A dialog missing from this list gets no files, even if it has a function above.
std::vector<DialogSkin> dialogSkins() {
    return {macroEditor(), singleKey(),   mouseFunction(), profileSettings(),
            preferences(), quickSwitch(), programLaunch(), warning()};
}

void writeDialogSkins(SkinWriter& writer) {
    for (const DialogSkin& dialog : dialogSkins()) {
        writeDialog(writer, dialog);
    }
}

} // namespace vexa::skingen
