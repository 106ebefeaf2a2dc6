/*
 * Gathers the captions the keyboard picture may need and checks that the fitting function places
 * each of them, uncut, in the caption area of every small key. The captions come from the function
 * catalogue, through the language file, and from the key names of a US layout; the areas come from
 * the key rectangles of three keyboard variants. A second test pins down where single captions
 * break, which size they get and what happens when nothing fits.
 */
#include "common/settings/function_catalogue.h"
#include "common/text/lang_text.h"
#include "platform/keys/key_layout.h"
#include "workbench/controls/key_caption.h"
#include "workbench/controls/keyboard_layout.h"
#include "workbench/controls/skin_layouts.h"
#include "workbench/editors/key_names.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <set>

namespace vexa {
namespace {

// Every caption the keyboard picture can show: the names of the functions the menu gives and the key
// names of single keys.
std::vector<QString> everyCaption() {
    std::vector<QString> captions;
    for (const FunctionInfo& function : functionCatalogue()) {
        if (function.group && function.code != FunctionCode::NONE && function.code != FunctionCode::SINGLEKEY) {
            captions.push_back(QString::fromStdU16String(
                GetLangText(languageFilePath(), u"MENU", std::u16string(function.name.begin(), function.name.end()))));
        }
    }
    // A fixed layout keeps the key names independent of the keyboard set on the machine that runs
    // the test.
    const auto us = platform::createUsKeyLayout();
    for (int code = 1; code < 255; ++code) {
        const QString name = QString::fromStdU16String(GetKeyName(static_cast<std::uint32_t>(code), *us));
        if (!name.isEmpty()) {
            captions.push_back(name);
        }
    }
    return captions;
}

// The caption areas of the smallest keys of every keyboard variant.
std::set<std::pair<int, int>> smallestAreas() {
    // Many keys share one size, and the set keeps each size once. Width and height are stored as a
    // pair because QSize has no ordering for a set.
    std::set<std::pair<int, int>> areas;
    for (quint32 variant : {0u, 1u, 2u}) {
        for (const QRect& key : keyRectangles(variant)) {
            // Empty rectangles are skipped since they have no area to fit into; wider keys are
            // left out because the narrow ones are the hard case.
            if (!key.isEmpty() && key.width() <= 50) {
                const QRect area = layout::main_window::keyCaptionArea(key.size());
                areas.insert({area.width(), area.height()});
            }
        }
    }
    return areas;
}

TEST(KeyCaption, EveryCaptionFitsTheSmallestKeysWhole) {
    const std::vector<QString> captions = everyCaption();
    // Without this check an empty or nearly empty list would let the loops below pass without
    // testing much.
    ASSERT_GT(captions.size(), 100u);
    for (const auto& [width, height] : smallestAreas()) {
        for (const QString& caption : captions) {
            const CaptionLayout fitted = fitKeyCaption(caption, QSize(width, height));
            const QFontMetrics metrics(keyCaptionFont(fitted.pixelSize));
            // A break at a space drops the space, so both sides are compared without spaces; a
            // missing letter or an added ellipsis still shows.
            EXPECT_EQ(fitted.lines.join(QString()).remove(QLatin1Char(' ')).toStdString(),
                      QString(caption).remove(QLatin1Char(' ')).toStdString())
                << caption.toStdString() << " in " << width << "x" << height;
            // The lines are stacked, so their common height counts: two lines of 12 pixels would
            // need 24.
            EXPECT_LE(metrics.height() * fitted.lines.size(), height) << caption.toStdString();
            for (const QString& line : fitted.lines) {
                EXPECT_LE(metrics.horizontalAdvance(line), width) << caption.toStdString();
            }
        }
    }
}

TEST(KeyCaption, ShortNamesKeepTheLargestSizeOnOneLineAndLongOnesBreakAtTheirJoints) {
    const QSize key = layout::main_window::keyCaptionArea(QSize(42, 45)).size();
    // Joining with a bar makes the break positions visible in one string; no bar means one line.
    EXPECT_EQ(fitKeyCaption(QStringLiteral("Copy"), key).lines.join(QLatin1Char('|')).toStdString(), "Copy");
    EXPECT_EQ(fitKeyCaption(QStringLiteral("Copy"), key).pixelSize, KEY_CAPTION_LARGEST);
    // A slash stays at the end of the first line, while the space in "Next track" disappears at
    // the break.
    EXPECT_EQ(fitKeyCaption(QStringLiteral("Play/Pause"), key).lines.join(QLatin1Char('|')).toStdString(),
              "Play/|Pause");
    EXPECT_EQ(fitKeyCaption(QStringLiteral("Next track"), key).lines.join(QLatin1Char('|')).toStdString(),
              "Next|track");
    // Without a space or slash, the capital inside the word marks the joint.
    EXPECT_EQ(fitKeyCaption(QStringLiteral("PageDown"), key).lines.join(QLatin1Char('|')).toStdString(), "Page|Down");
    // What fits neither way is cut at the smallest size, and says so.
    const CaptionLayout cut = fitKeyCaption(QStringLiteral("Supercalifragilistic"), key);
    EXPECT_EQ(cut.pixelSize, KEY_CAPTION_SMALLEST);
    ASSERT_EQ(cut.lines.size(), 1);
    // 0x2026 is the ellipsis character.
    EXPECT_TRUE(cut.lines[0].endsWith(QChar(0x2026)));
}

} // namespace
} // namespace vexa
