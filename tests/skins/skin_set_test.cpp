/*
 * Compares the skin pictures of the build with the layout constants that the windows use, so that
 * a picture and the code placing controls on it cannot drift apart unnoticed. Most tests load
 * finished files through picture() and look at sizes, regions or single pixels; the keyboard tests
 * go further and rebuild the drawn keys from the colours of the pressed picture. Only the last
 * test runs the generator, as a separate process writing into temporary folders. The tests share
 * no changing state and can run in any order.
 */
#include "tests/support/temp_environment.h"
#include "workbench/controls/colour_key_region.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_path.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vexa {
namespace {

namespace L = layout;

QString builtSkins() {
    return QString::fromStdString((test::dataDir() / "Skins").string());
}

// A null picture has the size 0 by 0, so a comparison with a layout size also fails for a picture
// that could not be loaded.
QImage picture(const QString& folder, const QString& name) {
    return LoadPictureHandle(folder + QLatin1Char('/') + name);
}

// The folder goes first on the command line and any extra arguments follow it. The checks run in
// this order because the exit status and code mean something only once the process has finished; a
// generator that does not start, crashes or needs more than two minutes also gives false.
bool runGenerator(const QString& folder, const QStringList& extra = {}) {
    QProcess generator;
    generator.start(QStringLiteral(SKINGEN_PATH), QStringList{folder} + extra);
    return generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
           generator.exitCode() == 0;
}

constexpr quint32 KEYBOARD_VARIANTS[] = {0, 1, 2};

// A group of pictures for one window: each file name is the base followed by one of the suffixes,
// and all of them must have the same size.
struct SizedSet {
    const char* base;
    std::vector<const char*> suffixes;
    QSize size;
};

TEST(SkinSet, EveryWindowFindsItsPicturesAtItsSize) {
    const QString folder = builtSkins();
    const std::vector<const char*> dialogFiles = {"_normal.jpg", "_over.jpg", "_down.jpg", "_mask.bmp"};
    const std::vector<const char*> menuFiles = {"_normal.png", "_over.png", "_down.png", "_mask.bmp"};
    const std::vector<SizedSet> sets = {
        {"macro", dialogFiles, L::macro_editor::SIZE},
        {"key behavior", dialogFiles, L::single_key::SIZE},
        {"mouse button", dialogFiles, L::mouse_function::SIZE},
        {"profile selection", dialogFiles, L::profile_settings::SIZE},
        {"advance", dialogFiles, L::preferences::SIZE},
        {"quick switch", dialogFiles, L::quick_switch::SIZE},
        {"program selection", dialogFiles, L::program_launch::SIZE},
        {"warning", dialogFiles, L::warning::SIZE},
        {"profile switch",
         {"_normal1.jpg", "_normal2.jpg", "_normal3.jpg", "_over.jpg", "_down.jpg", "_mask.bmp"},
         L::profile_switch::SIZE},
        {"about", {"_n.png", "_o.png", "_d.png"}, L::about::SIZE},
        {"key function", menuFiles, L::key_function_menu::SIZE},
        {"advance menu", menuFiles, L::preferences::PLAYER_MENU_SIZE},
        {"switch menu1", menuFiles, L::quick_switch::MODIFIER_MENU1_SIZE},
        {"switch menu2", menuFiles, L::quick_switch::MODIFIER_MENU2_SIZE},
        {"main_mask1", {".bmp"}, L::main_window::SIZE},
        {"main_mask2", {".bmp"}, L::main_window::SIZE},
    };
    for (const SizedSet& set : sets) {
        for (const char* suffix : set.suffixes) {
            const QString name = QLatin1String(set.base) + QLatin1String(suffix);
            // A failed expectation does not stop the loop, so one run names every picture of the
            // wrong size.
            EXPECT_EQ(picture(folder, name).size(), set.size) << name.toStdString();
        }
    }
    // Three variants, three layers and four states make 36 pictures, all as large as the main
    // window because they are laid over it in full.
    for (quint32 language : KEYBOARD_VARIANTS) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (const char* state : {"normal", "over", "down", "selected"}) {
                const QString name = keyboardSkinFolder(language) +
                                     QStringLiteral("main_layer%1_%2.png").arg(layer).arg(QLatin1String(state));
                EXPECT_EQ(picture(folder, name).size(), L::main_window::SIZE) << name.toStdString();
            }
        }
    }
    // Sub-menus are 180 wide, each as tall as its items need.
    for (const char* base : {"Internet", "office", "media", "additional"}) {
        // The list includes the mask, which must be as wide as the pictures it cuts out.
        for (const char* suffix : menuFiles) {
            EXPECT_EQ(picture(folder, QLatin1String(base) + QLatin1String(suffix)).width(), 180) << base << suffix;
        }
    }
    // For these menus only the presence of the mask is checked, not its size.
    for (const char* base : {"macro menu1", "macro menu2", "macro menu3"}) {
        EXPECT_FALSE(picture(folder, QLatin1String(base) + "_mask.bmp").isNull()) << base;
    }
    for (const char* name : {"logo_L.png", "logo_R.png"}) {
        EXPECT_FALSE(picture(folder, QLatin1String(name)).isNull()) << name;
    }
}

TEST(SkinSet, ColourKeyedPicturesAreReadableShapes) {
    const QString folder = builtSkins();
    std::vector<QString> bases;
    for (const char* base : {"mouse left", "mouse right", "mouse middle", "mouse up", "mouse down", "macro mouse left",
                             "macro mouse right", "macro mouse middle"}) {
        for (const char* state : {"_n.bmp", "_o.bmp", "_d.bmp"}) {
            bases.push_back(QLatin1String(base) + QLatin1String(state));
        }
    }
    for (quint32 language : KEYBOARD_VARIANTS) {
        for (int layer = 1; layer <= 3; ++layer) {
            for (const char* state : {"normal", "over", "down", "selected"}) {
                bases.push_back(keyboardSkinFolder(language) +
                                QStringLiteral("layer%1_enter_%2.bmp").arg(layer).arg(QLatin1String(state)));
            }
        }
    }
    for (const QString& name : bases) {
        const std::optional<ColourKeyRegion> shape = ReadColourKeyRegion(folder + QLatin1Char('/') + name);
        // The shape is dereferenced below, so an unreadable picture has to end the test here.
        ASSERT_TRUE(shape.has_value()) << name.toStdString();
        EXPECT_FALSE(shape->region.isEmpty()) << name.toStdString();
        // A region equal to the full rectangle means that no pixel had the key colour, so nothing
        // was cut out.
        EXPECT_NE(shape->region, QRegion(QRect(QPoint(0, 0), shape->size))) << name.toStdString() << " has a shape";
    }
    // The Enter key's upper part leaves room for the key left of it.
    const std::optional<ColourKeyRegion> enter = ReadColourKeyRegion(folder + "/layer1_enter_normal.bmp");
    ASSERT_TRUE(enter.has_value());
    // The three points describe a key that is wide below and narrow above: the upper left is cut
    // away, while the lower left and the upper right belong to the key.
    EXPECT_FALSE(enter->region.contains(QPoint(10, 10)));
    EXPECT_TRUE(enter->region.contains(QPoint(10, 70)));
    EXPECT_TRUE(enter->region.contains(QPoint(60, 10)));
}

TEST(SkinSet, MainWindowOutlinesLeaveTheSlidingPanelsStripFree) {
    const QString folder = builtSkins();
    const std::optional<QRegion> closed = CreateRegionFromMask(picture(folder, "main_mask1.bmp"));
    const std::optional<QRegion> open = CreateRegionFromMask(picture(folder, "main_mask2.bmp"));
    ASSERT_TRUE(closed.has_value() && open.has_value());
    // The button lies on the strip that separates the two outlines, so it must be inside the first
    // and outside the second.
    const QPoint preferencesButton = L::main_window::PREFERENCES.center();
    EXPECT_TRUE(closed->contains(preferencesButton));
    EXPECT_FALSE(open->contains(preferencesButton));
    // These points must not depend on the panel: the OK button and a point in the window's body
    // are inside both outlines, and the left edge near the top is outside both.
    for (const QRegion* outline : {&*closed, &*open}) {
        EXPECT_TRUE(outline->contains(L::main_window::OK.center()));
        EXPECT_TRUE(outline->contains(QPoint(545, 400)));
        EXPECT_FALSE(outline->contains(QPoint(0, 45))) << "rounded corner";
    }
}

// All keyboard pictures are brought to one 32-bit format, so that pixels and copied areas can be
// compared value by value.
QImage keyboardPicture(quint32 language, int layer, const char* state) {
    return picture(builtSkins(), keyboardSkinFolder(language) +
                                     QStringLiteral("main_layer%1_%2.png").arg(layer).arg(QLatin1String(state)))
        .convertToFormat(QImage::Format_ARGB32);
}

// The rows of keys, clear of the layer tabs above and the reset button below.
const QRect KEYBOARD_AREA(80, 204, 970, 284);

// Keys light up exactly inside their rectangles: between the keys the pressed picture equals the normal one.
TEST(SkinSet, KeysSitExactlyInTheirRectangles) {
    for (quint32 language : KEYBOARD_VARIANTS) {
        const QImage normal = keyboardPicture(language, 1, "normal");
        const QImage down = keyboardPicture(language, 1, "down");
        const KeyRectangles keys = keyRectangles(language);
        QRegion lit;
        // Slots without a key in this variant have empty rectangles, which add nothing to the
        // region.
        for (const QRect& key : keys) {
            lit += key;
        }
        // The differences are counted and checked once, since an expectation per pixel could
        // report thousands of failures for one misplaced key.
        int differing = 0;
        // QRect's bottom() and right() are the last row and column inside the rectangle, hence the
        // <= here and in the other pixel loops. The area covers rows 204 to 487 and columns 80 to
        // 1049.
        for (int y = KEYBOARD_AREA.top(); y <= KEYBOARD_AREA.bottom(); ++y) {
            for (int x = KEYBOARD_AREA.left(); x <= KEYBOARD_AREA.right(); ++x) {
                if (!lit.contains(QPoint(x, y)) && normal.pixel(x, y) != down.pixel(x, y)) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "variant " << language;
    }
}

// Counted in pixels, not in width or height: a part of 10 by 20 pixels just reaches it.
constexpr int SMALLEST_KEY_TOP = 200;

// The pixels of a pressed key's orange top; the soft edges, where a key meets the plate, are left out, so
// that keys side by side stay apart.
bool pressedKeyPixel(QRgb pixel) {
    // The limit on blue keeps white and grey out: (255, 140, 0) passes, while (255, 255, 255)
    // fails. That is why a bright legend leaves a hole in the key's top.
    return qRed(pixel) > 200 && qGreen(pixel) > 100 && qBlue(pixel) < 90;
}

// One connected part of the pressed keys' tops.
struct DrawnKey {
    std::vector<QPoint> pixels;
    // The smallest rectangle around all the pixels; it grows with each pixel that drawnKeys adds.
    QRect bounds;

    // The rectangles are compared first because that is cheap. The pixels decide, since the
    // rectangle around an irregular part may overlap a key that none of its pixels touch.
    bool meets(const QRect& key) const {
        return key.intersects(bounds) &&
               std::any_of(pixels.begin(), pixels.end(), [&key](QPoint pixel) { return key.contains(pixel); });
    }
};

// The connected parts of the pressed keys' tops within the keyboard: one per key drawn. The insides of
// legend letters ("O", "8") are parts of their own, too small for a key.
std::vector<DrawnKey> drawnKeys(const QImage& down) {
    // One flag for each pixel of the picture, row after row, found by y * width + x.
    std::vector<bool> seen(static_cast<size_t>(down.width() * down.height()), false);
    const auto index = [&down](QPoint point) { return static_cast<size_t>(point.y() * down.width() + point.x()); };
    // The area check has to come first: it keeps neighbours beyond the edge from being used as an
    // index or read as a pixel. The keyboard area must therefore lie within the picture.
    const auto joins = [&](QPoint point) {
        return KEYBOARD_AREA.contains(point) && !seen[index(point)] && pressedKeyPixel(down.pixel(point));
    };
    std::vector<DrawnKey> parts;
    for (int y = KEYBOARD_AREA.top(); y <= KEYBOARD_AREA.bottom(); ++y) {
        for (int x = KEYBOARD_AREA.left(); x <= KEYBOARD_AREA.right(); ++x) {
            if (!joins({x, y})) {
                continue;
            }
            DrawnKey part;
            // Collects the part by flood fill, with a stack of pixels whose neighbours are still
            // to be looked at.
            std::vector<QPoint> open{{x, y}};
            // A pixel is marked when it goes onto the stack, not when it is taken off. Otherwise
            // two neighbours could both add it, and the part's pixel count would be too high.
            seen[index({x, y})] = true;
            while (!open.empty()) {
                const QPoint point = open.back();
                open.pop_back();
                part.pixels.push_back(point);
                // The bounds start as a null rectangle, and uniting that with the first pixel
                // gives just the pixel.
                part.bounds |= QRect(point, QSize(1, 1));
                // Only the four direct neighbours join; parts that touch at a corner stay
                // separate.
                for (QPoint next :
                     {point + QPoint(1, 0), point - QPoint(1, 0), point + QPoint(0, 1), point - QPoint(0, 1)}) {
                    if (joins(next)) {
                        seen[index(next)] = true;
                        open.push_back(next);
                    }
                }
            }
            // Small parts are dropped only after they are filled completely, so their pixels stay
            // marked and do not start another part.
            if (part.pixels.size() >= SMALLEST_KEY_TOP) {
                parts.push_back(std::move(part));
            }
        }
    }
    return parts;
}

// Each variant's pictures show one key in every key rectangle, filling it, and no key straddles two
// rectangles or lies outside them; the Enter key lies inside its own shape.
TEST(SkinSet, EveryKeyRectangleShowsExactlyOneKey) {
    for (quint32 language : KEYBOARD_VARIANTS) {
        const KeyRectangles keys = keyRectangles(language);
        const std::optional<ColourKeyRegion> enter = ReadColourKeyRegion(
            builtSkins() + QLatin1Char('/') + keyboardSkinFolder(language) + QStringLiteral("layer1_enter_normal.bmp"));
        ASSERT_TRUE(enter.has_value()) << "variant " << language;
        // The shape is measured from the corner of its own small picture, so it is moved to the
        // key's place in the main window before it is compared with the key rectangles.
        const QRegion enterShape = enter->region.translated(enterKeyCorner(language));
        const std::vector<DrawnKey> drawn = drawnKeys(keyboardPicture(language, 1, "down"));
        // Counts for each drawn part how many key rectangles it meets. The loop over the slots
        // checks from the rectangle's side, the loop after it from the part's side.
        std::vector<int> keysOfPart(drawn.size(), 0);
        for (int slot = 0; slot < KEY_SLOT_COUNT; ++slot) {
            const QRect& key = keys[static_cast<size_t>(slot)];
            if (key.isEmpty()) {
                continue;
            }
            int parts = 0;
            for (size_t i = 0; i < drawn.size(); ++i) {
                if (drawn[i].meets(key)) {
                    ++parts;
                    ++keysOfPart[i];
                    // Meeting the rectangle is not enough: the whole part must lie inside it.
                    EXPECT_TRUE(key.contains(drawn[i].bounds)) << "variant " << language << " slot " << slot;
                    // The top must cover more than half of the rectangle, so a key of 60 by 60
                    // needs over 1800 orange pixels. Soft edges and the legend account for some of
                    // the rest.
                    EXPECT_GT(static_cast<int>(drawn[i].pixels.size()), key.width() * key.height() / 2)
                        << "variant " << language << " slot " << slot;
                }
            }
            EXPECT_EQ(parts, 1) << "variant " << language << " slot " << slot;
        }
        // The Enter key is not pressed in the layer pictures: it has pictures of its own.
        for (size_t i = 0; i < drawn.size(); ++i) {
            // A count of 0 is a key drawn where no rectangle is, and a count of 2 is one that
            // straddles two rectangles.
            EXPECT_EQ(keysOfPart[i], 1) << "variant " << language << " drawn key at " << drawn[i].bounds.x() << ","
                                        << drawn[i].bounds.y();
        }
        // The test uses the real shape, not its bounding rectangle, because a neighbouring key may
        // sit in the corner that the Enter key leaves free.
        EXPECT_TRUE(std::none_of(keys.begin(), keys.end(),
                                 [&enterShape](const QRect& key) { return enterShape.intersects(key); }))
            << "variant " << language;
    }
}

// All three channels must be bright, which accepts white and light grey but not a strong colour
// such as orange, whose blue is low.
bool legendPixel(QRgb pixel) {
    return qRed(pixel) > 110 && qGreen(pixel) > 110 && qBlue(pixel) > 110;
}

// The caption a window writes on a key goes below the key's printed legend: two keys of one size in one row
// have the same pixels there, and differ in their legends. Every key but the space bar has a legend.
TEST(SkinSet, KeyLegendsStayAboveTheCaptionArea) {
    for (quint32 language : KEYBOARD_VARIANTS) {
        const QImage normal = keyboardPicture(language, 1, "normal");
        const KeyRectangles keys = keyRectangles(language);
        int withoutLegend = 0;
        int pairs = 0;
        for (size_t slot = 0; slot < keys.size(); ++slot) {
            const QRect& key = keys[slot];
            if (key.isEmpty()) {
                continue;
            }
            const QRect legend(key.topLeft(), QSize(key.width(), L::main_window::KEY_LEGEND_HEIGHT));
            int legendPixels = 0;
            for (int y = legend.top(); y <= legend.bottom(); ++y) {
                for (int x = legend.left(); x <= legend.right(); ++x) {
                    legendPixels += legendPixel(normal.pixel(x, y)) ? 1 : 0;
                }
            }
            if (legendPixels == 0) {
                ++withoutLegend;
                // The check after the loop knows only the number of blank keys, so the slots are
                // printed to show which ones they are.
                std::printf("variant %u: slot %zu shows no legend\n", language, slot);
            }
            // The last slot is paired with the first, which keeps the index in range. Pairs of
            // different size or in different rows are skipped, and so is an empty neighbour,
            // because its size differs from the key's.
            const QRect& next = keys[(slot + 1) % keys.size()];
            if (next.size() != key.size() || next.top() != key.top()) {
                continue;
            }
            ++pairs;
            const QRect caption = L::main_window::keyCaptionArea(key.size());
            // The caption area is given relative to a key's corner, so the same rectangle is moved
            // to both keys before the pixels are copied.
            const QImage below = normal.copy(caption.translated(key.topLeft()));
            const QImage belowNext = normal.copy(caption.translated(next.topLeft()));
            EXPECT_EQ(below, belowNext) << "variant " << language << " slot " << slot;
            // Without this check the comparison above would also pass if both keys were drawn with
            // the same legend.
            EXPECT_NE(normal.copy(legend), normal.copy(legend.translated(next.topLeft() - key.topLeft())))
                << "variant " << language << " slot " << slot;
        }
        EXPECT_EQ(withoutLegend, 1) << "variant " << language << ": only the space bar is blank";
        // Guards against a test that passes because it compared hardly anything, for instance if
        // the order of the slots changed and neighbours no longer followed each other.
        EXPECT_GT(pairs, 60) << "variant " << language;
    }
}

// A little stricter than pressedKeyPixel in both green and blue.
bool orange(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) > 120 && qBlue(pixel) < 80;
}

// The tick boxes ("Show on screen", AUTO) look different resting, under the pointer and ticked: ticked is a
// filled box, the pointer only lights its outline.
TEST(SkinSet, TickBoxesTellTheirStatesApart) {
    // The file of the normal state is named in full because its ending differs between the
    // windows, "_normal1" and "_normal"; the other two states are built from the base.
    struct Box {
        const char* base;
        const char* normalFile;
        QRect rect;
    };
    std::vector<Box> boxes = {{"profile switch", "profile switch_normal1.jpg", L::profile_switch::NOTICE_BOX}};
    // Each row of the profile settings has a box of its own, and all of them are checked in the
    // same pictures.
    for (int row = 0; row < L::profile_settings::ROWS; ++row) {
        boxes.push_back({"profile selection", "profile selection_normal.jpg", L::profile_settings::autoButton(row)});
    }
    for (const Box& box : boxes) {
        const QString base = QLatin1String(box.base);
        const QImage normal = picture(builtSkins(), QLatin1String(box.normalFile));
        const QImage over = picture(builtSkins(), base + "_over.jpg");
        const QImage down = picture(builtSkins(), base + "_down.jpg");
        const QPoint centre = box.rect.center();
        EXPECT_FALSE(orange(normal.pixel(centre))) << box.base;
        EXPECT_FALSE(orange(over.pixel(centre))) << box.base << ": the pointer lights the outline only";
        // Two pixels in from the corner is just inside the outline, so a box that is merely
        // outlined does not pass as filled.
        EXPECT_TRUE(orange(down.pixel(box.rect.topLeft() + QPoint(2, 2)))) << box.base << ": ticked is filled";
        const QPoint edge(box.rect.left(), centre.y());
        // Red minus blue measures how far a colour is from grey: (200, 120, 40) gives 160, an even
        // grey gives 0. The gap between the limits 80 and 30 leaves room for the small colour
        // shifts of JPEG.
        EXPECT_GT(qRed(over.pixel(edge)) - qBlue(over.pixel(edge)), 80) << box.base << ": the lit outline";
        EXPECT_LT(qRed(normal.pixel(edge)) - qBlue(normal.pixel(edge)), 30) << box.base << ": a grey outline";
    }
}

// Each arrow of the profile switch shows an arrow, however small the button.
TEST(SkinSet, ProfileSwitchArrowsShowTheirArrows) {
    namespace P = L::profile_switch;
    const QImage normal = picture(builtSkins(), "profile switch_normal1.jpg");
    for (const QRect& arrow : {P::PROFILE_UP, P::PROFILE_DOWN, P::LAYER_UP, P::LAYER_DOWN}) {
        // Counts the bright pixels within the button; ten are enough to tell a small glyph from an
        // empty face.
        int glyph = 0;
        for (int y = arrow.top(); y <= arrow.bottom(); ++y) {
            for (int x = arrow.left(); x <= arrow.right(); ++x) {
                glyph += qGray(normal.pixel(x, y)) > 150 ? 1 : 0;
            }
        }
        EXPECT_GE(glyph, 10) << arrow.x() << "," << arrow.y();
    }
}

// The relative luminance used for contrast on the web: each channel is turned from its stored sRGB
// value into linear light and then weighted by how bright the eye sees it. Black gives 0 and white
// gives 1.
double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

// The order of the two colours does not matter. Equal colours give 1, and black on white gives
// 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The area must not be empty, since its pixel count is the divisor, and it must lie inside the
// image.
QColor averageColour(const QImage& image, const QRect& area) {
    double red = 0;
    double green = 0;
    double blue = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            red += pixel.redF();
            green += pixel.greenF();
            blue += pixel.blueF();
        }
    }
    const double count = static_cast<double>(area.width()) * area.height();
    return QColor::fromRgbF(static_cast<float>(red / count), static_cast<float>(green / count),
                            static_cast<float>(blue / count));
}

// The main window writes the layer names in fixed colours (0x00BBGGRR): resting on layer 1's normal picture,
// hovered on the layer's over picture and chosen on its selected picture. Each must stand out from its tab by
// the contrast asked of large text.
TEST(SkinSet, LayerNamesStandOutFromTheirTabs) {
    struct Tab {
        quint32 resting, hovered, chosen;
    };
    const Tab tabs[] = {{0xA08000, 0xFF8000, 0xFF8000}, {0x308000, 0x00FF00, 0x00FF00}, {0x304080, 0x0040FF, 0x0040FF}};
    const auto colour = [](quint32 colorRef) {
        // Red is in the lowest byte, the reverse of QRgb. 0xFF8000 therefore becomes red 0, green
        // 128 and blue 255, a blue and not an orange.
        return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                      static_cast<int>((colorRef >> 16) & 0xFF));
    };
    // One picture serves all three tabs at rest, whereas the hovered and chosen pictures are
    // loaded for each layer.
    const QImage resting = picture(builtSkins(), "main_layer1_normal.png");
    for (int layer = 0; layer < 3; ++layer) {
        // Six pixels are taken off each side so that the tab's border and corners do not distort
        // the average of its face.
        const QRect face = L::main_window::LAYER[layer].adjusted(6, 6, -6, -6);
        const QString base = QStringLiteral("main_layer%1_").arg(layer + 1);
        const QImage hovered = picture(builtSkins(), base + "over.png");
        const QImage chosen = picture(builtSkins(), base + "selected.png");
        const Tab& tab = tabs[layer];
        EXPECT_GE(contrast(colour(tab.resting), averageColour(resting, face)), 3.0) << "layer " << layer + 1;
        EXPECT_GE(contrast(colour(tab.hovered), averageColour(hovered, face)), 3.0) << "layer " << layer + 1;
        EXPECT_GE(contrast(colour(tab.chosen), averageColour(chosen, face)), 3.0) << "layer " << layer + 1;
    }
}

QStringList filesBelow(const QString& folder) {
    QStringList names;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        names.push_back(QDir(folder).relativeFilePath(files.next()));
    }
    // The iterator promises no order. Sorting makes two lists comparable and gives the digest
    // below a fixed sequence.
    names.sort();
    return names;
}

QByteArray digestOfFolder(const QString& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& name : filesBelow(folder)) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly)) {
            // The relative name goes into the digest along with the content, so a renamed file
            // changes the result even when its bytes are the same.
            hash.addData(name.toUtf8());
            hash.addData(file.readAll());
        }
    }
    return hash.result();
}

TEST(SkinGenerator, DrawsTheSameSetEveryTimeWithEveryVariant) {
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(runGenerator(first.path()));
    ASSERT_TRUE(runGenerator(second.path()));
    QStringList built = filesBelow(builtSkins());
    // The .generated file is left out of the comparison because a direct run of the generator is
    // not expected to write it.
    built.removeAll(QStringLiteral(".generated"));
    // The built set is compared by file names only; the contents are compared between the two
    // fresh runs.
    EXPECT_EQ(filesBelow(first.path()), built);
    EXPECT_EQ(digestOfFolder(first.path()), digestOfFolder(second.path()));
    EXPECT_EQ(picture(first.path(), "layer1_enter_normal.bmp").size(), QSize(95, 89));
    EXPECT_EQ(picture(first.path(), "keyboard1/layer1_enter_normal.bmp").size(), QSize(95, 89));
    // Variant 2 has an Enter key of another size, 65 by 43 instead of 95 by 89, which shows that
    // its pictures are not copies of the others.
    EXPECT_EQ(picture(first.path(), "keyboard2/layer1_enter_normal.bmp").size(), QSize(65, 43));
    // The generator must refuse these extra arguments with a failing exit, not ignore them and
    // draw the set anyway.
    EXPECT_FALSE(runGenerator(first.path(), {QStringLiteral("--variant"), QStringLiteral("2")}));
}

} // namespace
} // namespace vexa
