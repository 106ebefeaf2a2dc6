/*
 * Works the dialog that sets a key to switch profile and layer through its arrows, notice box, OK
 * and Cancel. Profile and layer count from 0 in the fields and the record but from 1 in the texts
 * shown. Values come from SetFrom or are set directly, are brought into range when the dialog is
 * shown, and are moved by clicks; StoreInto writes them back. Captions come from keyName, so the
 * expected texts are lookup keys, followed by the number where there is one.
 */
#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "tests/dialogs/dialog_test_support.h"
#include "workbench/controls/modal_run.h"
#include "workbench/dialogs/switch_profile.h"

#include <QDialog>
#include <QEnterEvent>

#include <cstring>
#include <memory>

namespace vexa {
namespace {

using test::button;
using test::click;

// Which arrows are expected to be enabled. {true, false, true, false} describes a dialog with both
// values at their lowest, which can go up but not down.
struct Arrows {
    bool profileUp, profileDown, layerUp, layerDown;
};

void expectArrows(const CSwitchProfile& dialog, Arrows expected) {
    // button() gives null for an unknown name, so the children named here must exist in the
    // dialog.
    EXPECT_EQ(button(dialog, "profileUp")->isEnabled(), expected.profileUp);
    EXPECT_EQ(button(dialog, "profileDown")->isEnabled(), expected.profileDown);
    EXPECT_EQ(button(dialog, "layerUp")->isEnabled(), expected.layerUp);
    EXPECT_EQ(button(dialog, "layerDown")->isEnabled(), expected.layerDown);
}

TEST(CSwitchProfile, AnEmptyKeyStartsAtProfileOneLayerOneWithoutNotice) {
    // Zeroed, so both targets are 0: the profile is shown as 01, with two digits, and the layer as
    // 1.
    ButtonRecord record{};
    CSwitchProfile dialog(nullptr, 0, test::keyName);
    dialog.SetFrom(record);
    dialog.show();
    EXPECT_EQ(dialog.profileText(), QStringLiteral("  PROFILESET/PROFILE 01"));
    EXPECT_EQ(dialog.layerText(), QStringLiteral("OTHER/LAYER 1"));
    EXPECT_FALSE(button(dialog, "notice")->latched());
    expectArrows(dialog, {true, false, true, false});
    EXPECT_EQ(button(dialog, "ok")->text(), QStringLiteral("OTHER/OK"));
    EXPECT_EQ(dialog.geometry(), QRect(0, 0, 460, 176));
}

QImage shown(const char* name, const CSwitchProfile& dialog) {
    // Both sides of a comparison need the same format: QImages of different formats compare
    // unequal, and EXPECT_NE would then pass without a visible difference.
    return button(dialog, name)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// An arrow at its limit looks out of use, and the ticked notice box is not the face the pointer gives it.
TEST(CSwitchProfile, DisabledArrowsAndTheTickedBoxLookTheirState) {
    CSwitchProfile atLimits(nullptr, 0, test::keyName);
    atLimits.show();
    CSwitchProfile between(nullptr, 0, test::keyName);
    // Profile 4 lies inside 0 to 9 and layer 1 inside 0 to 2, so the arrows are enabled in both
    // directions.
    between.m_nTargetProfile = 4;
    between.m_nTargetLayer = 1;
    between.show();
    for (const char* arrow : {"profileDown", "layerDown"}) {
        ASSERT_FALSE(button(atLimits, arrow)->isEnabled());
        ASSERT_TRUE(button(between, arrow)->isEnabled());
        EXPECT_NE(shown(arrow, atLimits), shown(arrow, between)) << arrow;
    }

    const QImage unticked = shown("notice", between);
    // Sent straight to the button, so the hovered face does not depend on where the real pointer
    // is.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(button(between, "notice"), &enter);
    const QImage hovered = shown("notice", between);
    click(between, "notice");
    ASSERT_TRUE(button(between, "notice")->latched());
    // The test has sent no leave event since the hover, so the comparison with `hovered` is the
    // one that shows the tick itself changes the face.
    const QImage ticked = shown("notice", between);
    EXPECT_NE(hovered, unticked);
    EXPECT_NE(ticked, hovered);
    EXPECT_NE(ticked, unticked);
}

TEST(CSwitchProfile, ArrowsStopAtTheLastProfileAndLayer) {
    CSwitchProfile dialog(nullptr, 0, test::keyName);
    dialog.m_nTargetProfile = 0;
    dialog.m_nTargetLayer = 0;
    dialog.show();
    // Nine clicks take the profile from 0 to 9 and two take the layer from 0 to 2, the last values
    // of both, shown as 10 and 3.
    click(dialog, "profileUp", 9);
    click(dialog, "layerUp", 2);
    EXPECT_EQ(dialog.m_nTargetProfile, 9);
    EXPECT_EQ(dialog.profileText(), QStringLiteral("  PROFILESET/PROFILE 10"));
    EXPECT_EQ(dialog.m_nTargetLayer, 2);
    EXPECT_EQ(dialog.layerText(), QStringLiteral("OTHER/LAYER 3"));
    expectArrows(dialog, {false, true, false, true});
    click(dialog, "profileUp");
    click(dialog, "layerUp");
    EXPECT_EQ(dialog.m_nTargetProfile, 9) << "a disabled arrow does nothing";
    EXPECT_EQ(dialog.m_nTargetLayer, 2);
    click(dialog, "profileDown", 9);
    click(dialog, "layerDown", 2);
    EXPECT_EQ(dialog.m_nTargetProfile, 0);
    EXPECT_EQ(dialog.m_nTargetLayer, 0);
    expectArrows(dialog, {true, false, true, false});
}

TEST(CSwitchProfile, ValuesOutsideTheRangesStartAtTheNearestLimit) {
    CSwitchProfile dialog(nullptr, 0, test::keyName);
    // The fields are public and can hold anything until show(), which writes the corrected values
    // back into them: 50 becomes 9, -3 becomes 0, and the flag 7 becomes 1.
    dialog.m_nTargetProfile = 50;
    dialog.m_nTargetLayer = -3;
    dialog.m_bShowNotice = 7;
    dialog.show();
    EXPECT_EQ(dialog.m_nTargetProfile, 9);
    EXPECT_EQ(dialog.m_nTargetLayer, 0);
    EXPECT_EQ(dialog.m_bShowNotice, 1);
    EXPECT_TRUE(button(dialog, "notice")->latched());
    expectArrows(dialog, {false, true, true, false});
}

// The key's record as the key-function menu handles the dialog's answer.
std::unique_ptr<ButtonRecord> runOnRecord(const ButtonRecord& before, const ModalAnswer& answer, int& result) {
    // Works on a copy, so the caller can still compare the outcome with `before`.
    auto record = std::make_unique<ButtonRecord>(before);
    CSwitchProfile dialog(nullptr, 0, test::keyName);
    dialog.SetFrom(*record);
    // Must be queued before runModal, which does not return until the dialog has been answered.
    setNextModalAnswer(answer);
    result = runModal(dialog);
    if (result == SkinnedDialog::RESULT_OK) {
        dialog.StoreInto(*record);
    }
    return record;
}

TEST(CSwitchProfile, OkStoresTheSwitchAndCancelLeavesTheKeyAlone) {
    ButtonRecord macro{};
    macro.FunctionCode = static_cast<std::uint8_t>(FunctionCode::MACRO);
    macro.EventCount = 2;
    macro.Events[0] = {0x41, 0};
    macro.Events[1] = {0x41, 1};
    // The macro record holds no switch, so the dialog starts at 0 and 0. Three clicks and one
    // click lead to profile 3 and layer 1, the values expected after OK.
    const auto changeEverything = [](QDialog& dialog) {
        click(dialog, "profileUp", 3);
        click(dialog, "layerUp");
        click(dialog, "notice");
    };

    int result = 0;
    const auto cancelled = runOnRecord(
        macro,
        [&](QDialog& dialog) {
            changeEverything(dialog);
            click(dialog, "cancel");
        },
        result);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(std::memcmp(cancelled.get(), &macro, sizeof macro), 0);

    const auto confirmed = runOnRecord(
        macro,
        [&](QDialog& dialog) {
            changeEverything(dialog);
            click(dialog, "ok");
        },
        result);
    EXPECT_EQ(result, 1);
    // Starts from zero and sets just the fields of a switch, so the bytewise comparison fails if
    // StoreInto leaves the macro's event count or events behind.
    ButtonRecord expected{};
    expected.FunctionCode = static_cast<std::uint8_t>(FunctionCode::PROFILE);
    expected.TargetProfile = 3;
    expected.TargetLayer = 1;
    expected.ShowNotice = 1;
    EXPECT_EQ(std::memcmp(confirmed.get(), &expected, sizeof expected), 0) << "the macro is gone";
}

TEST(CSwitchProfile, TheBackgroundShowsTheCurrentLayer) {
    // The skin marks the layer with its colour in a stripe at the left edge.
    const std::pair<int, QColor> cases[] = {
        {0, QColor(0, 150, 255)}, {1, QColor(40, 210, 90)}, {2, QColor(255, 80, 20)}, {7, QColor(0, 150, 255)}};
    // Layer 7 is outside the three layers and is expected to look like layer 0.
    for (const auto& [layer, colour] : cases) {
        CSwitchProfile dialog(nullptr, layer, test::keyName);
        dialog.show();
        const QColor shown = dialog.grab().toImage().pixelColor(21, 70);
        // A tolerance of 40 still tells the layers apart: their reds are 0, 40 and 255, their
        // blues 255, 90 and 20, so two layers differ by more than 80 in at least one channel.
        EXPECT_NEAR(shown.red(), colour.red(), 40) << "layer " << layer;
        EXPECT_NEAR(shown.green(), colour.green(), 40) << "layer " << layer;
        EXPECT_NEAR(shown.blue(), colour.blue(), 40) << "layer " << layer;
    }
}

} // namespace
} // namespace vexa
