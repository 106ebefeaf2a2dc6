#include "platform/runtime/install_layout.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa::platform {
namespace {

class InstallLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("VEXA_PREFIX"); }
};

TEST_F(InstallLayoutTest, TheFoldersLieUnderTheRootWhereverItIs) {
    for (const char* root : {"/usr", "/usr/local", "/opt/vexa", "/tmp/stage/usr"}) {
        SCOPED_TRACE(root);
        const InstallLayout layout = layoutUnder(root);
        EXPECT_EQ(layout.programs, std::filesystem::path(root) / "bin");
        EXPECT_EQ(layout.data, std::filesystem::path(root) / "share" / "vexa-keyboard");
        const std::filesystem::path libraries = layout.libraries.lexically_relative(root);
        EXPECT_EQ(*libraries.begin(), "lib");
        EXPECT_EQ(libraries.filename(), "vexa-keyboard");
        EXPECT_EQ(rootOfProgramFolder(layout.programs), std::filesystem::path(root));
        EXPECT_EQ(rootOfProgramFolder(layout.programs / ""), std::filesystem::path(root));
    }
}

TEST_F(InstallLayoutTest, TheRunningProgramsLayoutIsFoundFromItsOwnFolder) {
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(installLayout().programs, executable.parent_path());
    setenv("VEXA_PREFIX", "", 1);
    EXPECT_EQ(installLayout().programs, executable.parent_path()) << "an empty prefix counts as none";
}

TEST_F(InstallLayoutTest, ThePrefixVariablePointsTheLayoutElsewhere) {
    setenv("VEXA_PREFIX", "/opt/elsewhere", 1);
    const InstallLayout layout = installLayout();
    const InstallLayout expected = layoutUnder("/opt/elsewhere");
    EXPECT_EQ(layout.programs, expected.programs);
    EXPECT_EQ(layout.libraries, expected.libraries);
    EXPECT_EQ(layout.data, expected.data);
}

// The build tree is laid out as an installation, so the programs run from it find what they load.
TEST_F(InstallLayoutTest, TheBuildTreeHoldsEveryFileWhereTheLayoutLooks) {
    const InstallLayout layout = installLayout();
    for (const std::filesystem::path& file :
         {layout.programs / "Lookout", layout.programs / "Workbench", layout.libraries / "OSD",
          layout.libraries / "HookBox.so", layout.data / "Strings.xml", layout.data / "Skins" / "main_mask1.bmp",
          layout.data / "Icons" / "Lookout-48.png", layout.data / "Manuals" / "Manual.pdf"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
}

} // namespace
} // namespace vexa::platform
