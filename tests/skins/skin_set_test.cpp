#include "tests/support/temp_environment.h"
#include "workbench/controls/colour_key_region.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_layouts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vexa {
namespace {

namespace L = layout;

QString builtSkins() {
    return QString::fromStdString((test::dataDir() / "Skins").string());
}

QImage picture(const QString& folder, const QString& name) {
    return LoadPictureHandle(folder + QLatin1Char('/') + name);
}

bool runGenerator(const QString& folder, const QStringList& extra = {}) {
    QProcess generator;
    generator.start(QStringLiteral(SKINGEN_PATH), QStringList{folder} + extra);
    return generator.waitForFinished(120000) && generator.exitStatus() == QProcess::NormalExit &&
           generator.exitCode() == 0;
}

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
        {"main_layer1", {"_normal.png", "_over.png", "_down.png", "_selected.png"}, L::main_window::SIZE},
        {"main_layer2", {"_normal.png", "_over.png", "_down.png", "_selected.png"}, L::main_window::SIZE},
        {"main_layer3", {"_normal.png", "_over.png", "_down.png", "_selected.png"}, L::main_window::SIZE},
        {"main_mask1", {".bmp"}, L::main_window::SIZE},
        {"main_mask2", {".bmp"}, L::main_window::SIZE},
    };
    for (const SizedSet& set : sets) {
        for (const char* suffix : set.suffixes) {
            const QString name = QLatin1String(set.base) + QLatin1String(suffix);
            EXPECT_EQ(picture(folder, name).size(), set.size) << name.toStdString();
        }
    }
    // Sub-menus are 180 wide, each as tall as its items need.
    for (const char* base : {"Internet", "office", "media", "additional"}) {
        for (const char* suffix : menuFiles) {
            EXPECT_EQ(picture(folder, QLatin1String(base) + QLatin1String(suffix)).width(), 180) << base << suffix;
        }
    }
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
    for (int layer = 1; layer <= 3; ++layer) {
        for (const char* state : {"normal", "over", "down", "selected"}) {
            bases.push_back(QStringLiteral("layer%1_enter_%2.bmp").arg(layer).arg(QLatin1String(state)));
        }
    }
    for (const QString& name : bases) {
        const std::optional<ColourKeyRegion> shape = ReadColourKeyRegion(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(shape.has_value()) << name.toStdString();
        EXPECT_FALSE(shape->region.isEmpty()) << name.toStdString();
        EXPECT_NE(shape->region, QRegion(QRect(QPoint(0, 0), shape->size))) << name.toStdString() << " has a shape";
    }
    // The Enter key's upper part leaves room for the key left of it.
    const std::optional<ColourKeyRegion> enter = ReadColourKeyRegion(folder + "/layer1_enter_normal.bmp");
    ASSERT_TRUE(enter.has_value());
    EXPECT_FALSE(enter->region.contains(QPoint(10, 10)));
    EXPECT_TRUE(enter->region.contains(QPoint(10, 70)));
    EXPECT_TRUE(enter->region.contains(QPoint(60, 10)));
}

TEST(SkinSet, MainWindowOutlinesLeaveTheSlidingPanelsStripFree) {
    const QString folder = builtSkins();
    const std::optional<QRegion> closed = CreateRegionFromMask(picture(folder, "main_mask1.bmp"));
    const std::optional<QRegion> open = CreateRegionFromMask(picture(folder, "main_mask2.bmp"));
    ASSERT_TRUE(closed.has_value() && open.has_value());
    const QPoint preferencesButton = L::main_window::PREFERENCES.center();
    EXPECT_TRUE(closed->contains(preferencesButton));
    EXPECT_FALSE(open->contains(preferencesButton));
    for (const QRegion* outline : {&*closed, &*open}) {
        EXPECT_TRUE(outline->contains(L::main_window::OK.center()));
        EXPECT_TRUE(outline->contains(QPoint(545, 400)));
        EXPECT_FALSE(outline->contains(QPoint(0, 45))) << "rounded corner";
    }
}

// Keys light up exactly inside their rectangles: between the keys the pressed picture equals the normal one.
TEST(SkinSet, KeysSitExactlyInTheirRectangles) {
    const QString folder = builtSkins();
    const QImage normal = picture(folder, "main_layer1_normal.png").convertToFormat(QImage::Format_ARGB32);
    const QImage down = picture(folder, "main_layer1_down.png").convertToFormat(QImage::Format_ARGB32);
    const KeyRectangles keys = keyRectangles(0);
    QRegion lit;
    for (const QRect& key : keys) {
        lit += key;
    }
    for (const QRect& key : keys) {
        if (!key.isEmpty()) {
            EXPECT_NE(normal.pixel(key.center()), down.pixel(key.center())) << key.x() << "," << key.y();
        }
    }
    // The rows of keys, clear of the layer tabs above and the reset button below.
    const QRect keyboard(80, 204, 970, 284);
    int differing = 0;
    for (int y = keyboard.top(); y <= keyboard.bottom(); ++y) {
        for (int x = keyboard.left(); x <= keyboard.right(); ++x) {
            if (!lit.contains(QPoint(x, y)) && normal.pixel(x, y) != down.pixel(x, y)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

// The caption a window writes on a key goes below the key's printed legend: the keyboard variant without
// legends has the same pixels there.
TEST(SkinSet, KeyLegendsStayAboveTheCaptionArea) {
    QTemporaryDir withoutLegends;
    ASSERT_TRUE(runGenerator(withoutLegends.path(), {QStringLiteral("--variant"), QStringLiteral("1")}));
    const QImage printed = picture(builtSkins(), "main_layer1_normal.png").convertToFormat(QImage::Format_ARGB32);
    const QImage plain =
        picture(withoutLegends.path(), "main_layer1_normal.png").convertToFormat(QImage::Format_ARGB32);
    const KeyRectangles keys = keyRectangles(0);
    const KeyRectangles sameKeys = keyRectangles(1);
    int keysCompared = 0;
    int legendPixels = 0;
    for (size_t slot = 0; slot < keys.size(); ++slot) {
        const QRect& key = keys[slot];
        if (key.isEmpty() || key != sameKeys[slot]) {
            continue;
        }
        ++keysCompared;
        for (int y = key.top(); y <= key.bottom(); ++y) {
            for (int x = key.left(); x <= key.right(); ++x) {
                const bool differs = printed.pixel(x, y) != plain.pixel(x, y);
                if (y < key.top() + L::main_window::KEY_LEGEND_HEIGHT) {
                    legendPixels += differs ? 1 : 0;
                } else {
                    ASSERT_FALSE(differs) << "slot " << slot << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(keysCompared, 73);
    EXPECT_GT(legendPixels, 73 * 10) << "the legends are printed";
}

double luminance(const QColor& colour) {
    const auto linear = [](double channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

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
        return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                      static_cast<int>((colorRef >> 16) & 0xFF));
    };
    const QImage resting = picture(builtSkins(), "main_layer1_normal.png");
    for (int layer = 0; layer < 3; ++layer) {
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

QByteArray digestOfFolder(const QString& folder) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        QFile file(folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly)) {
            hash.addData(name.toUtf8());
            hash.addData(file.readAll());
        }
    }
    return hash.result();
}

TEST(SkinGenerator, DrawsTheSameSetEveryTimeAndTheOtherVariants) {
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(runGenerator(first.path()));
    ASSERT_TRUE(runGenerator(second.path()));
    EXPECT_EQ(QDir(first.path()).entryList(QDir::Files).size(), QDir(builtSkins()).entryList(QDir::Files).size());
    EXPECT_EQ(digestOfFolder(first.path()), digestOfFolder(second.path()));

    QTemporaryDir variantTwo;
    ASSERT_TRUE(runGenerator(variantTwo.path(), {QStringLiteral("--variant"), QStringLiteral("2")}));
    EXPECT_EQ(picture(variantTwo.path(), "layer1_enter_normal.bmp").size(), QSize(65, 43));
    EXPECT_FALSE(runGenerator(variantTwo.path(), {QStringLiteral("--variant"), QStringLiteral("7")}));
}

} // namespace
} // namespace vexa
