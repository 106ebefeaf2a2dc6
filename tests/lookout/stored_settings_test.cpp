/*
 * Checks how StoredSettings connects the program's settings image with the registry store. Each
 * test first puts an image into a store inside a temporary environment, then loads or saves
 * through StoredSettings and looks at the result. A counting callback shows that memory is
 * released after each load and save, and captured stderr shows what a save reports.
 */
#include "lookout/stored_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vexa {
namespace {

class StoredSettingsTest : public test::TempEnvironment {
protected:
    // Each call opens a handle of its own, so a test can read back through one handle what was
    // written through another.
    std::unique_ptr<platform::Registry> open(platform::Access access) const {
        return platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser, access);
    }
};

TEST_F(StoredSettingsTest, LoadGivesTheStoredImageAndASaveStoresTheProgramsImageEachThenReleasingMemory) {
    auto stored = std::make_unique<SettingsBlock>();
    stored->MediaOption = 3;
    ASSERT_TRUE(test::saveImage(*stored, *open(platform::Access::ReadWrite)).saved);
    const auto store = open(platform::Access::ReadWrite);
    ProgramSettings settings(*store);
    int releases = 0;
    StoredSettings lookout(settings, [&releases] { ++releases; });
    // Compares addresses: the load must fill and return the program's one image, not a second
    // block that later changes would miss.
    EXPECT_EQ(&lookout.LoadSettings(), &settings.image());
    EXPECT_EQ(settings.image().MediaOption, 3u);
    EXPECT_EQ(releases, 1);

    settings.image().ProfileCurrent = 6;
    ::testing::internal::CaptureStderr();
    lookout.SaveSettings();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(test::loadImage(*open(platform::Access::ReadOnly))->ProfileCurrent, 6u);
}

TEST_F(StoredSettingsTest, ASaveThatFailsIsSaidInOneLine) {
    // The image is stored through a writable handle first, so that the read-only handle below has
    // something to open and only the save fails.
    ASSERT_TRUE(test::saveImage(*std::make_unique<SettingsBlock>(), *open(platform::Access::ReadWrite)).saved);
    const auto readOnly = open(platform::Access::ReadOnly);
    ProgramSettings settings(*readOnly);
    StoredSettings lookout(settings, [] {});
    settings.image().ProfileCurrent = 6;
    ::testing::internal::CaptureStderr();
    lookout.SaveSettings();
    const std::string message = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_EQ(message, "Lookout: the settings were not saved completely: the settings store cannot be written\n");
}

} // namespace
} // namespace vexa
