/*
 * Draws the main window's pictures and hands them to the SkinWriter it is given. renderLayer
 * builds one full window picture from back to front: frame, layer tabs, keys, Enter key, command
 * buttons. A picture shows its controls in one state together, apart from the Enter key, so there
 * is a separate picture for each combination of variant, layer and state. enterShape supplies the
 * Enter key's form both to that picture and to the separate Enter pictures, which keeps the two in
 * step. The outlines painted here also make the two masks, so body, tab and masks have to change
 * together.
 */
#include "tools/skingen/main_window_skins.h"

#include "tools/skingen/keycap.h"
#include "tools/skingen/other_skins.h"
#include "tools/skingen/region_picture.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"

namespace vexa::skingen {
namespace {

namespace W = vexa::layout::main_window;

// The window without its preferences tab. It is the second mask by itself and one half of
// outlineWithTab.
QPainterPath bodyOutline() {
    return roundedOutline(W::BODY, 16);
}

// Joining the two shapes gives one path, so paintBody strokes a single edge with no line where the
// tab meets the body. The window pictures are painted with this larger outline; only the second
// mask leaves the tab out.
QPainterPath outlineWithTab() {
    return bodyOutline().united(roundedOutline(W::PREFERENCES_TAB, 10));
}

// The faces of each command button follow the text colours the window draws on them.
const ButtonLook COMMAND{Face::Dark, Face::Glow, Face::Glow, Face::Dark};
const ButtonLook PROFILE{Face::Light, Face::Light, Face::Light, Face::Light};
// Only the hover state gets the accent face; pressed and selected look the same as resting.
const ButtonLook RESET_LAYER{Face::Dark, Face::Accent, Face::Dark, Face::Dark};
const ButtonLook CAPTION{Face::Field, Face::Field, Face::Field, Face::Field};

// Paints the window's buttons, all in the same state. PROFILE and CAPTION use one face throughout,
// so a change of state has to be shown by something else or not at all.
void paintCommandButtons(QPainter& painter, State state) {
    for (QRect rect : {W::OK, W::CANCEL, W::APPLY, W::PREFERENCES}) {
        paintButton(painter, rect, state, COMMAND);
    }
    for (QRect rect : {W::PROFILE_PANEL, W::RESET_ALL}) {
        paintButton(painter, rect, state, PROFILE);
        // The Light face is the same in all four states, so this ring is the only sign of hover or
        // press. Its pen is 2 wide and centred 1 pixel inside the rectangle, so the stroke ends
        // exactly at the button's edge.
        if (state != State::Normal) {
            painter.setPen(QPen(palette::ORANGE, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 3, 3);
        }
    }
    paintButton(painter, W::PROFILE_CAPTION, state, CAPTION);
    paintButton(painter, W::RESET_LAYER, state, RESET_LAYER);
    const std::pair<QRect, Glyph> small[] = {
        {W::CLOSE, Glyph::Close}, {W::MANUAL, Glyph::Manual}, {W::MINIMISE, Glyph::Minimise}};
    for (const auto& [rect, glyph] : small) {
        paintButton(painter, rect, state, STANDARD_BUTTON);
        // The glyph goes on after the face, which would otherwise cover it. The inset leaves 7
        // pixels at the sides and 9 above and below.
        paintGlyph(painter, QRectF(rect.adjusted(7, 9, -7, -9)), glyph, glyphColour(state));
    }
}

// The windows write the layer names in fixed colours: dark ones on the resting tabs, bright ones while the
// pointer is over a tab and on the chosen one. Resting tabs are light and the others as dark as the
// keyboard plate, so that every name stands out from its tab.
void paintLayerTabs(QPainter& painter, State state) {
    for (int layer = 0; layer < 3; ++layer) {
        const QRect tab = W::LAYER[layer];
        const QColor colour = layerColour(layer);
        // A pressed tab keeps the resting look, so only the Over and Selected pictures continue
        // below.
        if (state == State::Normal || state == State::Down) {
            paintFace(painter, tab, Face::Light, colour, 4);
            continue;
        }
        paintFace(painter, tab, Face::Field, colour, 4);
        painter.setPen(QPen(colour, 1));
        painter.setBrush(Qt::NoBrush);
        // The Field face ignores the colour passed to it and draws its own edge, so the layer's
        // colour has to be stroked over that edge here.
        painter.drawRoundedRect(QRectF(tab).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (state == State::Selected) {
            // The chosen layer's tab carries its colour as a bar joining the keyboard plate.
            painter.fillRect(QRect(tab.left() + 6, tab.bottom() - 3, tab.width() - 12, 3), colour);
        }
    }
}

// The base of a window picture, painted before anything else because the body fill covers the
// whole outline. Of all it draws, only the strip on top of the keyboard plate depends on the
// layer.
void paintFrame(QPainter& painter, int layer, const QPainterPath& outline) {
    paintBody(painter, outline);
    paintFace(painter, W::PREFERENCES_TAB.adjusted(4, 4, -4, -8), Face::Field, palette::ORANGE, 6);
    painter.fillRect(QRect(84, 146, 960, 1), QColor(255, 255, 255, 24));
    paintFace(painter, W::KEYBOARD_PLATE, Face::Field, palette::ORANGE, 10);
    // The plate's top edge shows the layer in its colour.
    painter.fillRect(QRect(W::KEYBOARD_PLATE.left() + 10, W::KEYBOARD_PLATE.top(), W::KEYBOARD_PLATE.width() - 20, 2),
                     layerColour(layer));
    painter.fillRect(QRect(70, 536, 960, 1), QColor(255, 255, 255, 24));
}

void paintKeys(QPainter& painter, quint32 language, State state, const QColor& layer) {
    const KeyRectangles keys = keyRectangles(language);
    for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
        const QRect& key = keys[static_cast<size_t>(slot)];
        // Slots without a key in this variant have an empty rectangle; the inset below would turn
        // that into a negative size.
        if (key.isEmpty()) {
            continue;
        }
        // One pixel comes off each side: a key 43 wide is drawn 41 wide, and two keys that touch
        // get a gap of 2 pixels. The margin also keeps the keycap's edge stroke inside the key's
        // own rectangle.
        paintKeycap(painter, roundedOutline(key.adjusted(1, 1, -1, -1), 4), state, layer, keyLegend(language, slot));
    }
}

// The Enter key: an inverted L reaching down beside the row below, or a plain wide key in variant 2.
// `legendArea` is the part where its legend goes.
QPainterPath enterShape(quint32 language, QSize& size, QRectF& legendArea) {
    // Coordinates count from the top-left corner of the key's own picture; renderLayer moves the
    // result to the key's place in the window. Both branches must set `size` and `legendArea`.
    QPainterPath path;
    if (language == 2) {
        size = QSize(65, 43);
        legendArea = QRectF(1, 1, 63, 41);
        path.addRoundedRect(QRectF(1, 1, 63, 41), 4, 4);
        return path;
    }
    size = QSize(95, 89);
    // The upper bar starts at x = 31 while the whole shape starts at x = 1. A legend placed by the
    // shape's bounds would fall into the empty corner of the L, so it gets the upper bar as its
    // area.
    legendArea = QRectF(31, 1, 63, 50);
    QPainterPath upper;
    upper.addRoundedRect(QRectF(31, 1, 63, 50), 4, 4);
    QPainterPath lower;
    lower.addRoundedRect(QRectF(1, W::ENTER_LOWER_BAR_TOP, 93, 42), 4, 4);
    return upper.united(lower);
}

QImage renderLayer(int layer, State state, quint32 language) {
    QImage picture = canvas(W::SIZE, true);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintFrame(painter, layer, outlineWithTab());
    paintLayerTabs(painter, state);
    paintKeys(painter, language, state, layerColour(layer));
    // The Enter key is a shaped button of its own; the picture shows it too, in its resting look.
    QSize enterSize;
    QRectF legendArea;
    // enterShape fills `legendArea` as well, so this has to run before the area is used. Shape and
    // area are moved by the same offset to keep the legend on the key.
    const QPainterPath enter = enterShape(language, enterSize, legendArea).translated(enterKeyCorner(language));
    paintKeycap(painter, enter, State::Normal, layerColour(layer), keyLegend(language, ENTER_SLOT),
                legendArea.translated(enterKeyCorner(language)));
    paintCommandButtons(painter, state);
    return picture;
}

// Writes the four state pictures of the Enter key for one layer and one variant.
void writeEnterPictures(SkinWriter& writer, int layer, quint32 language) {
    QSize size;
    QRectF legendArea;
    const QPainterPath shape = enterShape(language, size, legendArea);
    const QString legend = keyLegend(language, ENTER_SLOT);
    const QColor colour = layerColour(layer);
    // The lambda keeps copies of what it needs. It first fills with the plate's colour, so that
    // half-covered pixels at the key's edge blend towards the plate; 200 by 200 covers both key
    // sizes, 95 by 89 and 65 by 43.
    RegionShape region{size, shape, [shape, colour, legend, legendArea](QPainter& painter, State state) {
                           painter.fillRect(QRect(0, 0, 200, 200), palette::FIELD);
                           paintKeycap(painter, shape, state, colour, legend, legendArea);
                       }};
    const std::pair<const char*, State> files[] = {
        {"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}, {"selected", State::Selected}};
    for (const auto& [word, state] : files) {
        // Layers count from 0 in the code and from 1 in file names: layer 0 in the normal state
        // becomes "layer1_enter_normal.bmp".
        writer.bmp(keyboardSkinFolder(language) +
                       QStringLiteral("layer%1_enter_%2.bmp").arg(layer + 1).arg(QLatin1String(word)),
                   renderRegionPicture(region, state));
    }
}

QImage leftLogo() {
    QImage picture = canvas(QSize(360, 80), true);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRect(0, 10, 6, 56), palette::ORANGE);
    paintText(painter, QRect(18, 4, 240, 48), QStringLiteral("VEXA"), 44, 800, Qt::white);
    paintText(painter, QRect(20, 50, 340, 22), QStringLiteral("KEYBOARD WORKBENCH"), 14, 600, palette::ORANGE);
    return picture;
}

QImage rightLogo() {
    QImage picture = canvas(QSize(290, 84), true);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Three small keys in the layers' colours: the suite's mark.
    for (int layer = 0; layer < 3; ++layer) {
        // Selected is the one state in which paintKeycap uses the layer's colour. The keys start
        // at x = 8, 42 and 76, and the last ends at 106, clear of the text at 118.
        paintKeycap(painter, roundedOutline(QRect(8 + layer * 34, 14, 30, 30), 4), State::Selected, layerColour(layer),
                    QString());
    }
    paintText(painter, QRect(118, 10, 172, 20), QStringLiteral("PROGRAMMABLE"), 13, 700, palette::TEXT);
    paintText(painter, QRect(118, 28, 172, 20), QStringLiteral("KEYBOARD"), 13, 700, palette::ORANGE);
    paintText(painter, QRect(8, 52, 280, 20), QStringLiteral("10 profiles \u00b7 3 layers \u00b7 110 keys"), 12, 400,
              palette::MUTED);
    return picture;
}

} // namespace

// Writes 3 variants x 3 layers x 4 states = 36 window pictures and as many Enter pictures, then
// two logos and two masks that are shared by the variants.
void writeMainWindowSkins(SkinWriter& writer) {
    const std::pair<const char*, State> states[] = {
        {"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}, {"selected", State::Selected}};
    for (quint32 language : {0u, 1u, 2u}) {
        for (int layer = 0; layer < 3; ++layer) {
            for (const auto& [word, state] : states) {
                writer.png(keyboardSkinFolder(language) +
                               QStringLiteral("main_layer%1_%2.png").arg(layer + 1).arg(QLatin1String(word)),
                           renderLayer(layer, state, language));
            }
            writeEnterPictures(writer, layer, language);
        }
    }
    writer.png(QStringLiteral("logo_L.png"), leftLogo());
    writer.png(QStringLiteral("logo_R.png"), rightLogo());
    // The masks have the size of the window pictures, so their outlines lie exactly over the
    // painted body.
    writer.mask(QStringLiteral("main_mask1.bmp"), W::SIZE, outlineWithTab());
    writer.mask(QStringLiteral("main_mask2.bmp"), W::SIZE, bodyOutline());
}

} // namespace vexa::skingen
