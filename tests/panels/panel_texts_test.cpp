// The panels' and key editors' labels, headings and titles with the texts of the shipped language file:
// each fits the box it is drawn in, so none is cut to an ellipsis.

#include "workbench/controls/skin_layouts.h"
#include "workbench/controls/skin_text.h"
#include "workbench/dialogs/skin_text_source.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace vexa {
namespace {

// Looks up each listed text in the language file, measures it in the font given beside it and
// compares the width with the layout box. A row carries what both halves need: section and key for
// the lookup, then face, pixel height and weight for the font, then the box. The font substitutes
// are installed before the first measurement, and an empty text ends the test before it is
// measured.
struct DrawnText {
    const char* section;
    const char* key;
    const char* face;
    int pixelHeight;
    int weight;
    QRect box;
};

TEST(PanelTexts, EveryLabelOfThePanelsAndKeyEditorsFitsItsBox) {
    // Comes before the first skinFont call, so that the widths are measured with the substitutes
    // in place.
    installSkinFontSubstitutes();
    const char* arial = FACE_ARIAL;
    const char* caption = FACE_CAPTION;
    namespace Profiles = layout::profile_settings;
    namespace Preferences = layout::preferences;
    namespace QuickSwitch = layout::quick_switch;
    namespace Macro = layout::macro_editor;
    // A text drawn in several places has a row for each box: MACRO TITLE is measured against three
    // title boxes, OTHER CUSTOM against two labels.
    const DrawnText texts[] = {
        {"PROFILESET", "TITLE", caption, 18, 700, Profiles::TITLE},
        {"PROFILESET", "NAME", arial, 16, 400, Profiles::HEADING_NAME},
        {"PROFILESET", "APP", arial, 16, 400, Profiles::HEADING_APP},
        {"PROFILESET", "AUTO", arial, 16, 400, Profiles::HEADING_AUTO},
        {"PROFILESET", "RESET", arial, 16, 400, Profiles::HEADING_RESET},
        {"MAIN", "REFERENCE", caption, 18, 700, Preferences::TITLE},
        {"OTHER", "CUSTOM", arial, 16, 400, Preferences::HOT_KEY_LABEL},
        {"OTHER", "MEDIA", arial, 16, 400, Preferences::MEDIA_LABEL},
        {"OTHER", "UPDATE", arial, 16, 400, Preferences::UPDATE_LABEL},
        {"OTHER", "QUICK", caption, 16, 400, QuickSwitch::TITLE},
        {"OTHER", "DEFAULT", arial, 16, 400, QuickSwitch::DEFAULT_LABEL},
        {"OTHER", "CUSTOM", arial, 16, 400, QuickSwitch::CUSTOM_LABEL},
        {"MACRO", "TITLE", caption, 18, 700, Macro::TITLE},
        {"MACRO", "TITLE", caption, 18, 700, layout::single_key::TITLE},
        {"MACRO", "TITLE", caption, 18, 700, layout::mouse_function::TITLE},
        {"MACRO", "DELAYS", arial, 16, 400, Macro::DELAYS_TEXT},
        {"MACRO", "REPEAT1", arial, 16, 400, Macro::REPEAT_TEXTS[0]},
        {"MACRO", "REPEAT2", arial, 16, 400, Macro::REPEAT_TEXTS[1]},
        {"MACRO", "REPEAT3", arial, 16, 400, Macro::REPEAT_TEXTS[2]},
        {"MACRO", "REPEAT4", arial, 16, 400, Macro::REPEAT_TEXTS[3]},
    };
    const TextSource language = languageFileTexts();
    for (const DrawnText& drawn : texts) {
        const QString text = language(QLatin1String(drawn.section), QLatin1String(drawn.key));
        SCOPED_TRACE(std::string(drawn.section) + " " + drawn.key + ": " + text.toStdString());
        // An empty text has no width and would pass for any box, so a missing key has to fail
        // here.
        ASSERT_FALSE(text.isEmpty());
        const QFontMetrics metrics(skinFont(QLatin1String(drawn.face), drawn.pixelHeight, drawn.weight));
        // A text exactly as wide as its box passes; height is not compared.
        EXPECT_LE(metrics.horizontalAdvance(text), drawn.box.width());
    }
}

} // namespace
} // namespace vexa
