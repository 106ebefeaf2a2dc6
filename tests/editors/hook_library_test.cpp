/*
 * Checks that key capture fails softly: a HookLibrary takes its calls even when the shared library
 * or one of its functions cannot be had, and unavailableReason says what is lacking. The tests
 * load a path that does not exist, a library lacking one function, and the real one.
 */
#include "workbench/editors/hook_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vexa {
namespace {

TEST(HookLibrary, WithoutTheLibraryCaptureIsOffAndEveryCallIsSkipped) {
    const auto missing = std::filesystem::temp_directory_path() / "no-such-folder" / "HookBox.so";
    HookLibrary library(missing);
    EXPECT_FALSE(library.loaded());
    // rfind from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(library.unavailableReason().rfind("capture unavailable: ", 0), 0u) << library.unavailableReason();
    EXPECT_NE(library.unavailableReason().find(missing.string()), std::string::npos) << library.unavailableReason();
    library.installhook(42);
    library.SetHookStatus(1);
    library.SetHookStatus(0);
    library.removehook();
}

// The functions that are there are called; the missing one is skipped and named.
TEST(HookLibrary, AMissingFunctionIsSkippedAndNamed) {
    HookLibrary library(PARTIAL_HOOK_BOX);
    ASSERT_TRUE(library.loaded());
    EXPECT_EQ(library.unavailableReason(),
              std::string("capture unavailable: ") + PARTIAL_HOOK_BOX + " lacks SetHookStatus");
    library.installhook(42);
    library.SetHookStatus(1);
    library.removehook();

    // RTLD_NOLOAD yields a handle only if the library is already loaded, so the call log read
    // below is that of the copy HookLibrary used. The handle adds a reference, which dlclose gives
    // back.
    void* module = dlopen(PARTIAL_HOOK_BOX, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    const auto calls = reinterpret_cast<const char* (*)()>(dlsym(module, "partialHookCalls"));
    ASSERT_NE(calls, nullptr);
    EXPECT_STREQ(calls(), "installhook(42) removehook() ");
    dlclose(module);
}

TEST(HookLibrary, TheRealLibraryLiesBesideThePrograms) {
    EXPECT_EQ(hookLibraryPath().filename(), "HookBox.so");
    HookLibrary library(hookLibraryPath());
    EXPECT_TRUE(library.loaded());
    EXPECT_EQ(library.unavailableReason(), "");
}

} // namespace
} // namespace vexa
