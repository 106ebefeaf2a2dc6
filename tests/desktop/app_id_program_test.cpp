/*
 * Checks how an app id is resolved to an executable name through application entries and the list
 * of running processes. An entry counts when its file name or its StartupWMClass fits and its
 * program runs; otherwise the app id comes back unchanged. The lists are made up, so nothing has
 * to be installed or running.
 */
#include "platform/desktop/app_id_program.h"

#include <gtest/gtest.h>

namespace vexa::platform {
namespace {

TEST(AppIdProgram, AnAppIdBecomesTheExecutableOfARunningProgramWhoseEntryHasIt) {
    // Each entry holds its file name, its StartupWMClass and its program.
    const std::vector<AppEntry> entries{
        {"org.gnome.TextEditor", "", "gnome-text-editor"},
        {"code", "Code", "/usr/share/code/code"},
        {"firefox-esr", "Firefox-esr", "/usr/lib/firefox-esr/firefox-esr"},
        {"org.kde.kate", "", "kate"},
        {"wine-notepad", "notepad.exe", "wine"},
        {"broken", "", ""},
    };
    // kate is left out, so its entry matches but names no running program.
    const std::vector<ProcessEntry> processes{
        {10, "gnome-text-editor"}, {11, "code"}, {12, "firefox-esr"}, {13, "foot"}, {14, "notepad.exe"}};
    // For example, "CODE" fits the class "Code", whose program /usr/share/code/code has the file
    // name code, and process 11 runs under that name.
    const struct {
        const char* name;
        const char* appId;
        const char* executable;
    } cases[] = {
        {"the entry's file name", "org.gnome.TextEditor", "gnome-text-editor"},
        {"StartupWMClass without regard to case", "CODE", "code"},
        {"the program's file name, whatever its folder", "firefox-esr", "firefox-esr"},
        {"an entry whose program does not run", "org.kde.kate", "org.kde.kate"},
        {"no entry: the app id itself", "foot", "foot"},
        {"an unknown app id", "org.example.Unknown", "org.example.Unknown"},
        {"a program under a compatibility layer is named after its .exe, not the layer", "notepad.exe", "notepad.exe"},
        {"an entry without a program is passed over", "broken", "broken"},
        {"a file name is compared exactly", "Org.Gnome.TextEditor", "Org.Gnome.TextEditor"},
        {"no app id names nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(executableOfAppId(c.appId, entries, processes), c.executable);
    }
}

TEST(AppIdProgram, TheFirstEntryWithARunningProgramWins) {
    const std::vector<AppEntry> entries{
        {"editor", "", "editor-gtk"}, {"editor-qt", "editor", "editor-qt"}, {"editor-tk", "editor", "editor-tk"}};
    // The order of the entries decides, not that of the processes: editor-tk is listed first among
    // the processes but its entry comes last.
    EXPECT_EQ(executableOfAppId("editor", entries, {{1, "editor-tk"}, {2, "editor-qt"}}), "editor-qt");
    EXPECT_EQ(executableOfAppId("editor", entries, {{1, "editor-gtk"}, {2, "editor-qt"}}), "editor-gtk");
    EXPECT_EQ(executableOfAppId("editor", entries, {}), "editor");
}

} // namespace
} // namespace vexa::platform
