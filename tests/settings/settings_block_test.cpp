#include "common/settings/settings_block.h"

#include <gtest/gtest.h>

#include <memory>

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
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&activeRecord(*block, 109)) - base,
              static_cast<std::ptrdiff_t>(buttonOffset(3, 2, 109)));
}

TEST(SettingsBlock, OutOfRangeIndexesAreNeverUsedAndClampToZero) {
    auto block = zeroedBlock();
    block->ProfileCurrent = 0xFFFFFFFF;
    block->Profiles[0].Keymap = 3;
    block->Profiles[9].Keymap = 200;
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

} // namespace
} // namespace vexa
