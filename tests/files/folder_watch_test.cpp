/*
 * Checks FolderWatch against real files: quiet() may answer true only when a working watch has
 * seen no change since the last call. Without a working watch it keeps answering false, so a
 * caller never mistakes a lost watch for an unchanged file.
 */
#include "platform/files/folder_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;
using vexa::platform::FolderWatch;

class FolderWatchTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart; leftovers under the
        // same name are removed first.
        m_root = fs::temp_directory_path() / ("vexa-folder-watch-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "folder");
        write(file(), "first");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path folder() const { return m_root / "folder"; }
    std::string file() const { return (folder() / "Strings.xml").string(); }
    // The temporary stream closes at the end of the statement, so the write is complete before
    // quiet() is asked.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path m_root;
};

TEST_F(FolderWatchTest, EveryChangeInTheFolderIsNotedOnce) {
    // The order counts: the removal needs the file left by the rename, and the last entry creates
    // it again.
    const std::function<void()> changes[] = {
        [this] { write(file(), "rewritten"); },
        [this] { fs::last_write_time(file(), fs::file_time_type::clock::now()); },
        [this] {
            write(folder() / "new.xml", "renamed over");
            fs::rename(folder() / "new.xml", file());
        },
        [this] { fs::remove(file()); },
        [this] { write(file(), "back"); },
    };
    FolderWatch watch;
    watch.watch(file());
    EXPECT_TRUE(watch.quiet());
    for (std::size_t change = 0; change < std::size(changes); ++change) {
        changes[change]();
        EXPECT_FALSE(watch.quiet()) << "change " << change;
        // One change can raise several events; the call before must have consumed them all.
        EXPECT_TRUE(watch.quiet()) << "change " << change;
    }
}

TEST_F(FolderWatchTest, AFolderThatWentAwayOrCannotBeWatchedIsNeverQuiet) {
    FolderWatch watch;
    EXPECT_FALSE(watch.quiet()) << "nothing watched yet";
    watch.watch(file());
    fs::rename(folder(), m_root / "moved");
    EXPECT_FALSE(watch.quiet());
    EXPECT_FALSE(watch.quiet()) << "the watch ended with the move";
    watch.watch(file());
    EXPECT_FALSE(watch.quiet()) << "the folder is missing";
    fs::create_directories(folder());
    write(file(), "again");
    watch.watch(file());
    EXPECT_TRUE(watch.quiet()) << "watched anew";
}

TEST_F(FolderWatchTest, AFileReachedThroughALinkIsNotWatched) {
    // The link lies outside the folder of its target, so changes to the target would not show up
    // beside the link.
    const fs::path link = m_root / "link.xml";
    fs::create_symlink(file(), link);
    FolderWatch watch;
    watch.watch(link.string());
    EXPECT_FALSE(watch.quiet());
}

} // namespace
