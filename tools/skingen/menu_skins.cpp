/*
 * Draws the bitmap menus: for each one a picture per state, with all its items in that state, and
 * a mask of its outline. bmpMenu and subMenu fill a MenuSkin with item rectangles taken from the
 * menu layout functions, and writeMenuSkins adds chevrons or glyphs where needed. That has to
 * happen before writeMenu, which renders and writes at once through renderMenu and paintItem.
 */
#include "tools/skingen/menu_skins.h"

#include "tools/skingen/skin_style.h"
#include "workbench/controls/bmp_menu_layout.h"
#include "workbench/controls/skin_layouts.h"

#include <vector>

namespace vexa::skingen {
namespace {

namespace L = vexa::layout;

// All that is needed to draw one menu; `base` is the start of its file names.
struct MenuSkin {
    QString base;
    QSize size;
    // Kept from top to bottom, because renderMenu measures the gap between each item and the one
    // before it.
    std::vector<QRect> items;
    // Styles whose hover text is black get a light hover face; the others a dark one with an orange mark.
    bool lightHover;
    // Items that open a sub-menu carry a chevron; media items a glyph in their picture area.
    std::vector<int> withSubMenu;
    // Glyph n belongs to item n. A list shorter than `items`, or an empty one, leaves the
    // remaining items without a glyph.
    std::vector<Glyph> glyphs;
};

// Used for the painted body and for the mask, which must agree.
QPainterPath menuOutline(QSize size) {
    return roundedOutline(QRect(QPoint(0, 0), size), 6);
}

// Paints only the bar behind an item. In the Normal state nothing is drawn and the menu's body
// shows through.
void paintItem(QPainter& painter, const MenuSkin& menu, const QRect& item, State state) {
    const QRect bar = item.adjusted(4, 0, -4, 0);
    if (state == State::Over) {
        if (menu.lightHover) {
            paintFace(painter, bar, Face::Accent, palette::ORANGE, 2);
        } else {
            // The Glow face takes its edge from the colour passed in, here a translucent orange,
            // so that the solid mark on the left stands out.
            paintFace(painter, bar, Face::Glow, QColor(255, 175, 0, 110), 2);
            painter.fillRect(QRect(bar.left() + 1, bar.top() + 3, 2, bar.height() - 6), palette::ORANGE);
        }
    } else if (state == State::Down) {
        if (menu.lightHover) {
            paintFace(painter, bar, Face::Dark, palette::ORANGE, 2);
        } else {
            paintFace(painter, bar, Face::DeepAccent, palette::ORANGE, 2);
        }
    }
}

QImage renderMenu(const MenuSkin& menu, State state) {
    QImage picture = canvas(menu.size, true);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBody(painter, menuOutline(menu.size));
    // An orange hairline along the top marks every menu of the suite.
    painter.fillRect(QRect(6, 1, menu.size.width() - 12, 2), palette::ORANGE);
    for (size_t n = 0; n < menu.items.size(); ++n) {
        const QRect& item = menu.items[n];
        // bottom() is the last row inside a rectangle, so touching items differ by 1. With a
        // previous bottom of 50 and a top of 60 the difference is 10, and the line goes to y = 55,
        // the middle of the free rows 51 to 59.
        if (n > 0 && item.top() - menu.items[n - 1].bottom() > 8) {
            // The wider gaps of style 0 separate groups of items.
            const int y = (item.top() + menu.items[n - 1].bottom()) / 2;
            painter.fillRect(QRect(10, y, menu.size.width() - 20, 1), QColor(255, 255, 255, 36));
        }
        paintItem(painter, menu, item, state);
        // The chevron must contrast with the bar beneath it: near black on the bright hover face
        // of light menus, white on the other hover and pressed faces.
        const QColor mark = state == State::Normal
                                ? palette::MUTED
                                : (menu.lightHover && state == State::Over ? QColor(20, 20, 20) : Qt::white);
        if (std::find(menu.withSubMenu.begin(), menu.withSubMenu.end(), static_cast<int>(n)) !=
            menu.withSubMenu.end()) {
            painter.save();
            painter.setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The tip lies 10 pixels inside the item's right edge and both arms start 4 pixels
            // further left, so the chevron points right.
            const QPointF tip(item.right() - 10, item.center().y() + 0.5);
            painter.drawPolyline(QPolygonF({tip + QPointF(-4, -4), tip, tip + QPointF(-4, 4)}));
            painter.restore();
        }
        if (n < menu.glyphs.size()) {
            paintGlyph(painter, QRectF(item.left() + 12, item.top() + 3, 14, 14), menu.glyphs[n],
                       state == State::Normal ? palette::ORANGE : Qt::white);
        }
    }
    return picture;
}

// The outline does not depend on the state, so one mask serves the three pictures.
void writeMenu(SkinWriter& writer, const MenuSkin& menu) {
    writer.png(menu.base + QStringLiteral("_normal.png"), renderMenu(menu, State::Normal));
    writer.png(menu.base + QStringLiteral("_over.png"), renderMenu(menu, State::Over));
    writer.png(menu.base + QStringLiteral("_down.png"), renderMenu(menu, State::Down));
    writer.mask(menu.base + QStringLiteral("_mask.bmp"), menu.size, menuOutline(menu.size));
}

// Builds a menu of a given size. Styles 1, 3 and 4 get the light hover face, other styles the dark
// one.
MenuSkin bmpMenu(const QString& base, QSize size, int style, int itemCount) {
    MenuSkin menu{base, size, {}, style == 1 || style == 3 || style == 4, {}, {}};
    for (int n = 0; n < itemCount; ++n) {
        menu.items.push_back(bmpMenuItemRect(style, n, size));
    }
    return menu;
}

// A sub-menu sized to its items: the style's top, the items at their pitch, and the same margin below.
MenuSkin subMenu(const QString& base, int style, int itemCount) {
    // Needs at least one item, since the last rectangle sets the height. If the first item starts
    // at 6 and the last ends at row 165, the height is 165 + 1 + 6 = 172, which leaves 6 rows free
    // below.
    const QRect last = subMenuItemRect(style, itemCount - 1);
    const QSize size(SUB_MENU_ITEM_WIDTH, last.bottom() + 1 + subMenuItemRect(style, 0).top());
    MenuSkin menu{base, size, {}, false, {}, {}};
    for (int k = 0; k < itemCount; ++k) {
        menu.items.push_back(subMenuItemRect(style, k));
    }
    return menu;
}

} // namespace

void writeMenuSkins(SkinWriter& writer) {
    MenuSkin keyFunction = bmpMenu(QStringLiteral("key function"), L::key_function_menu::SIZE, 0, 11);
    // The same positions go to subMenuStyleForPosition below; if an item moves, both places have
    // to follow.
    keyFunction.withSubMenu = {3, 4, 5, 6};
    writeMenu(writer, keyFunction);
    writeMenu(writer, subMenu(QStringLiteral("Internet"), subMenuStyleForPosition(3), 8));
    writeMenu(writer, subMenu(QStringLiteral("office"), subMenuStyleForPosition(4), 13));
    MenuSkin media = subMenu(QStringLiteral("media"), subMenuStyleForPosition(5), 8);
    // One glyph for each of the eight items, in item order.
    media.glyphs = {Glyph::Play, Glyph::Stop,       Glyph::Previous, Glyph::Next,
                    Glyph::Mute, Glyph::VolumeDown, Glyph::VolumeUp, Glyph::Open};
    writeMenu(writer, media);
    writeMenu(writer, subMenu(QStringLiteral("additional"), subMenuStyleForPosition(6), 10));

    namespace M = L::macro_editor;
    writeMenu(writer, bmpMenu(QStringLiteral("macro menu1"), QSize(M::PAUSE_STEP_MENU.width(), 94), 3, 4));
    writeMenu(writer, bmpMenu(QStringLiteral("macro menu2"), QSize(M::PAUSE_RECORDING_MENU.width(), 52), 3, 2));
    writeMenu(writer, bmpMenu(QStringLiteral("macro menu3"), QSize(M::REPEAT_COUNT_MENU.width(), 226), 4, 10));
    // Drawn with the largest number of items the menu can hold.
    writeMenu(writer, bmpMenu(QStringLiteral("advance menu"), L::preferences::PLAYER_MENU_SIZE, 2,
                              L::preferences::PLAYER_MENU_MAX_ITEMS));
    writeMenu(writer, bmpMenu(QStringLiteral("switch menu1"), L::quick_switch::MODIFIER_MENU1_SIZE, 1, 3));
    writeMenu(writer, bmpMenu(QStringLiteral("switch menu2"), L::quick_switch::MODIFIER_MENU2_SIZE, 1, 4));
}

} // namespace vexa::skingen
