/*
 * Checks how the settings image picks the active key record, handles bad indexes and stores text.
 * ProfileCurrent selects a profile, that profile's Keymap selects a layer, and the key number
 * selects the record. Both indexes can hold values outside their arrays, so lookups treat such a
 * value as zero and clampIndexes writes the zero back.
 */
#include "common/settings/settings_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace vexa {
namespace {

std::unique_ptr<SettingsBlock> zeroedBlock() {
    return std::make_unique<SettingsBlock>();
}

TEST(SettingsBlock, ZeroedImageIsValidAndSelectsProfileZeroLayerZero) {
    auto block = zeroedBlock();
    EXPECT_EQ(&activeProfile(*block), &block->Profiles[0]);
    EXPECT_EQ(&activeRecord(*block, 5), &block->Profiles[0].Buttons[0][5]);
    EXPECT_EQ(activeRecord(*block, 5).FunctionCode, 0);
}

TEST(SettingsBlock, ActiveRecordFollowsProfileCurrentAndKeymap) {
    auto block = zeroedBlock();
    block->ProfileCurrent = 3;
    block->Profiles[3].Keymap = 2;
    EXPECT_EQ(&activeRecord(*block, 109), &block->Profiles[3].Buttons[2][109]);
    const auto* base = reinterpret_cast<const unsigned char*>(block.get());
    // The record's distance from the start of the block must equal the offset computed for profile
    // 3, layer 2, key 109, so the two ways of finding it cannot drift apart.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&activeRecord(*block, 109)) - base,
              static_cast<std::ptrdiff_t>(buttonOffset(3, 2, 109)));
}

TEST(SettingsBlock, OutOfRangeIndexesAreNeverUsedAndClampToZero) {
    auto block = zeroedBlock();
    block->ProfileCurrent = 0xFFFFFFFF;
    block->Profiles[0].Keymap = 3;
    // Profile 9 is not the active one, yet its layer must be clamped too.
    block->Profiles[9].Keymap = 200;
    // Runs before clampIndexes on purpose: the lookup must cope with bad indexes by itself.
    EXPECT_EQ(&activeRecord(*block, 0), &block->Profiles[0].Buttons[0][0]);
    clampIndexes(*block);
    EXPECT_EQ(block->ProfileCurrent, 0u);
    EXPECT_EQ(block->Profiles[0].Keymap, 0u);
    EXPECT_EQ(block->Profiles[9].Keymap, 0u);
}

TEST(SettingsBlock, InRangeIndexesSurviveClamping) {
    auto block = zeroedBlock();
    block->ProfileCurrent = 9;
    block->Profiles[4].Keymap = 2;
    clampIndexes(*block);
    EXPECT_EQ(block->ProfileCurrent, 9u);
    EXPECT_EQ(block->Profiles[4].Keymap, 2u);
}

TEST(SettingsBlock, TextFieldsAreReadToTheirZeroAndWrittenCutTo259Units) {
    auto block = zeroedBlock();
    // A reference to the array keeps its length in the type, which std::end relies on.
    char16_t(&path)[TEXT_FIELD_UNITS] = block->Profiles[0].Buttons[0][0].ProgramPath;
    // A damaged field without a terminator is read whole, never past its end.
    std::fill(std::begin(path), std::end(path), u'x');
    EXPECT_EQ(fieldText(path).size(), 260u);

    setFieldText(path, std::u16string(300, u'a'));
    EXPECT_EQ(fieldText(path), std::u16string(259, u'a'));
    EXPECT_EQ(path[259], u'\0');

    setFieldText(path, u"short");
    EXPECT_EQ(fieldText(path), u"short");
    EXPECT_TRUE(std::all_of(path + 5, std::end(path), [](char16_t unit) { return unit == u'\0'; }))
        << "nothing of the longer text before stays behind";

    // A pair that the cut would split is left out whole.
    std::u16string pairAtTheEnd(258, u'b');
    // This character takes two UTF-16 units, at 258 and 259. The last place belongs to the zero,
    // so only half of it would fit.
    pairAtTheEnd += u"\U0001F600";
    setFieldText(path, pairAtTheEnd);
    EXPECT_EQ(fieldText(path), std::u16string(258, u'b'));
}

} // namespace
} // namespace vexa
