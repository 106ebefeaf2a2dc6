/*
 * Drives the SQLite-backed registry store through real files in a temporary environment. Many
 * tests hold two connections to the same path, so that one plays another program that writes,
 * rolls back, deletes or replaces the store while the other must notice. States the registry
 * interface cannot produce, such as damaged bytes, an older table layout or a FIFO at the path,
 * are made with plain file calls or raw SQLite before the store is opened. The checks then cover
 * what the connection reads, what it prints and what is left on disk. Steps that might block, or
 * that need another user id, run in a forked child that reports through its exit status and a file
 * of its error output.
 */
#include "platform/registry/registry.h"
#include "tests/support/temp_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace vexa::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode makes database pages and garbage compare byte for byte. A file that cannot be opened
// gives an empty string, the same as an empty file.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written before the caller goes on. The folder must exist already, because a stream
// makes none and a failed open is not reported here.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

class RegistryFileTest : public test::TempEnvironment {
protected:
    // Built from the fixture's own folder and not asked of the registry, so
    // StorePathsFollowTheEnvironment can compare the two. The other tests rely on both naming the
    // same file.
    std::filesystem::path userFile() const { return configHome() / "vexa" / "registry.sqlite3"; }
    // The two-connection tests count on each call giving a connection of its own, which then sees
    // the other's changes only through the file.
    std::unique_ptr<Registry> openUser() const {
        return Registry::open(userFile(), Root::CurrentUser, Access::ReadWrite);
    }
};

TEST_F(RegistryFileTest, StorePathsFollowTheEnvironment) {
    EXPECT_EQ(userRegistryPath(), userFile());
    EXPECT_EQ(machineRegistryPath(), machineRegistry());
}

TEST_F(RegistryFileTest, WriteOfBytesAnotherProcessReplacedLandsAgain) {
    auto first = openUser();
    auto second = openUser();
    ASSERT_TRUE(first->isOpen());
    auto key = first->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, Bytes{1}));

    // Changes the value behind the first connection's back, so whatever that connection remembers
    // of its own last write is out of date.
    ASSERT_TRUE(second->openKey("K")->writeValue("V", REG_BINARY, Bytes{2}));
    // The first connection wrote {1} itself, but the store holds {2} now: the write must not be skipped.
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, Bytes{1}));
    // Read through the other connection, so that nothing remembered by the writing one can satisfy
    // the check.
    EXPECT_EQ(second->openKey("K")->value("V")->data, Bytes{1});

    // The same with the value gone: writing {1} once more must store it again and not count as
    // unchanged.
    ASSERT_TRUE(second->openKey("K")->deleteValue("V"));
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, Bytes{1}));
    EXPECT_EQ(second->openKey("K")->value("V")->data, Bytes{1});
}

TEST_F(RegistryFileTest, ReadTransactionSeesOneSnapshot) {
    auto reader = openUser();
    auto writer = openUser();
    ASSERT_TRUE(writer->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    auto snapshot = reader->beginRead();
    ASSERT_TRUE(snapshot.active());
    // SQLite fixes a deferred transaction's snapshot at its first read, so reading {1} before the
    // other connection writes pins the snapshot in any case.
    EXPECT_EQ(reader->openKey("K")->value("V")->data, Bytes{1});
    // WAL mode lets this commit while the read transaction is open; the reader goes on seeing {1}
    // until it ends its transaction.
    ASSERT_TRUE(writer->openKey("K")->writeValue("V", REG_BINARY, Bytes{2}));
    EXPECT_EQ(reader->openKey("K")->value("V")->data, Bytes{1});
    ASSERT_TRUE(snapshot.commit());
    EXPECT_EQ(reader->openKey("K")->value("V")->data, Bytes{2});
}

TEST_F(RegistryFileTest, ReleasingCachedPagesChangesNothingTheConnectionReadsOrWrites) {
    auto reader = openUser();
    auto writer = openUser();
    ASSERT_TRUE(writer->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    // One key object is used across both releases and the end of the snapshot, so it has to
    // outlive the pages it was read from.
    const auto key = reader->openKey("K");
    ASSERT_TRUE(key);
    {
        auto snapshot = reader->beginRead();
        EXPECT_EQ(key->value("V")->data, Bytes{1});
        ASSERT_TRUE(writer->openKey("K")->writeValue("V", REG_BINARY, Bytes{2}));
        // Inside an open read transaction only memory may be given up, not the snapshot: the next
        // read goes to the file again and must still find {1}, although {2} is committed by now.
        reader->releaseCachedPages();
        EXPECT_EQ(key->value("V")->data, Bytes{1});
        ASSERT_TRUE(snapshot.commit());
    }
    reader->releaseCachedPages();
    EXPECT_EQ(key->value("V")->data, Bytes{2});
    ASSERT_TRUE(reader->openKey("K")->writeValue("W", REG_BINARY, Bytes{3}));
    // The write of W has committed on its own by now, so dropping pages must not lose it; the
    // other connection checks that it is in the file.
    reader->releaseCachedPages();
    EXPECT_EQ(writer->openKey("K")->value("W")->data, Bytes{3});
}

TEST_F(RegistryFileTest, ChangeStampMovesOnWithEveryChangeOfTheStore) {
    auto own = openUser();
    auto other = openUser();
    ASSERT_TRUE(own->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    // Runs a step and gives the stamp after it. Every stamp is taken behind the same empty read
    // transaction, so two of them differ only by what the step did.
    auto stampAfter = [&own](const auto& step) {
        step();
        // A transaction's beginning is where another connection's commit is noticed.
        own->beginRead().commit();
        return own->changeStamp();
    };
    // The baseline comes after the first write and goes through the same path with a step that
    // does nothing.
    std::uint64_t last = stampAfter([] {});
    EXPECT_NE(last, 0u);
    // Two connections to one store have different stamps, so a stamp can only be compared with an
    // earlier one of the same connection.
    EXPECT_NE(last, other->changeStamp());

    struct Step {
        const char* description;
        std::function<void()> run;
        // Whether the stamp must differ from the one after the preceding step.
        bool moves;
    };
    // The steps run in order on one store, so "own delete" removes what "own write" stored. A
    // transaction object that goes away without commit() rolls back, so the bare beginWrite() ends
    // at its semicolon. That moves the stamp although nothing was written, while an empty
    // transaction that commits does not.
    const Step steps[] = {
        {"reads change nothing", [&] { own->openKey("K")->value("V"); }, false},
        {"an empty write transaction changes nothing", [&] { own->beginWrite().commit(); }, false},
        {"own write", [&] { own->openKey("K")->writeValue("V", REG_BINARY, Bytes{2}); }, true},
        {"own delete", [&] { own->openKey("K")->deleteValue("V"); }, true},
        {"own new key", [&] { own->openKey("K\\New", OpenMode::Create); }, true},
        {"rolled back write", [&] { own->beginWrite(); }, true},
        {"another connection's commit", [&] { other->openKey("K")->writeValue("V", REG_BINARY, Bytes{3}); }, true},
        {"another connection's rolled back write",
         [&] {
             // Stays open until the lambda returns and is then rolled back, so {4} is never
             // committed and the watching connection has nothing to notice.
             auto transaction = other->beginWrite();
             other->openKey("K")->writeValue("V", REG_BINARY, Bytes{4});
         },
         false},
    };
    for (const Step& step : steps) {
        const std::uint64_t stamp = stampAfter(step.run);
        EXPECT_EQ(stamp != last, step.moves) << step.description;
        // Each step is judged against the one before it, not against the baseline.
        last = stamp;
    }
}

TEST_F(RegistryFileTest, ReadWrittenAfterAGenerationGivesOnlyTheValuesWrittenSince) {
    auto own = openUser();
    auto other = openUser();
    auto key = own->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key->writeValue("Kept", REG_BINARY, Bytes{1}));
    ASSERT_TRUE(key->writeValue("Rewritten", REG_BINARY, Bytes{2}));
    // Taken after both writes, so Kept and Rewritten count as already seen; only what is written
    // from here on may be reported.
    const std::uint64_t seen = own->history()->generation;

    // Key and value are spelt in another case than when they were made, and the read below uses a
    // third spelling; all must reach the same value. The type changes too, so the result has to
    // carry the new one.
    ASSERT_TRUE(other->openKey("k")->writeValue("REWRITTEN", REG_SZ, Bytes{'x', 0}));
    ASSERT_TRUE(other->openKey("K")->writeValue("New", REG_BINARY, Bytes{3, 4}));
    // A value of the same name under a subkey must not make the Kept of K itself look written.
    ASSERT_TRUE(other->openKey("K\\Sub", OpenMode::Create)->writeValue("Kept", REG_BINARY, Bytes{5}));

    // The filler shows which buffers were touched: the one for Kept must still hold EE EE
    // afterwards, while the one for New becomes 03 04.
    std::uint8_t buffers[4][2] = {{0xEE, 0xEE}, {0xEE, 0xEE}, {0xEE, 0xEE}, {0xEE, 0xEE}};
    ValueRead reads[] = {
        {"Kept", buffers[0], {}}, {"New", buffers[1], {}}, {"rewritten", buffers[2], {}}, {"Missing", buffers[3], {}}};
    key->readValuesWrittenAfter(reads, seen);
    EXPECT_EQ(reads[0].result.status, ReadStatus::Unchanged);
    EXPECT_EQ(reads[1].result.status, ReadStatus::Ok);
    EXPECT_EQ(reads[2].result.status, ReadStatus::Ok);
    EXPECT_EQ(reads[2].result.type, REG_SZ);
    // A value that does not exist is reported as Unchanged, since no write of it is found. A
    // caller therefore cannot learn of a deletion here; that is what StoreHistory::catchesUpFrom
    // is for.
    EXPECT_EQ(reads[3].result.status, ReadStatus::Unchanged);
    EXPECT_EQ(Bytes(std::begin(buffers[0]), std::end(buffers[0])), (Bytes{0xEE, 0xEE}));
    EXPECT_EQ(Bytes(std::begin(buffers[1]), std::end(buffers[1])), (Bytes{3, 4}));
    EXPECT_EQ(Bytes(std::begin(buffers[2]), std::end(buffers[2])), (Bytes{'x', 0}));

    // Nothing written after the newest generation; everything after none.
    key->readValuesWrittenAfter(reads, own->history()->generation);
    EXPECT_TRUE(std::all_of(std::begin(reads), std::end(reads),
                            [](const ValueRead& read) { return read.result.status == ReadStatus::Unchanged; }));
    key->readValuesWrittenAfter(reads, 0);
    EXPECT_EQ(reads[0].result.status, ReadStatus::Ok);
}

TEST_F(RegistryFileTest, HistoryLetsAReaderCatchUpUntilSomethingItReadIsGone) {
    auto own = openUser();
    auto other = openUser();
    ASSERT_TRUE(own->openKey("K\\Sub", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    struct Step {
        const char* description;
        std::function<void()> run;
        // True when a reader holding the history from before the step may go on by reading only
        // later writes, false when it must read everything again.
        bool catchesUp;
    };
    // Writes and new keys leave something with a newer generation to find, but a deletion leaves
    // nothing, so it ends the catching up. The connection's own rollback ends it as well, because
    // a reader on that connection may have seen the uncommitted value; another connection's
    // rollback was never visible and does no harm.
    const Step steps[] = {
        {"reads", [&] { own->openKey("K")->value("V"); }, true},
        {"an empty write transaction", [&] { own->beginWrite().commit(); }, true},
        {"own write", [&] { own->openKey("K")->writeValue("V", REG_BINARY, Bytes{2}); }, true},
        {"another connection's write and new key",
         [&] { other->openKey("K\\New", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{3}); }, true},
        {"another connection's rolled back delete",
         [&] {
             auto transaction = other->beginWrite();
             other->openKey("K")->deleteValue("V");
         },
         true},
        {"own delete of a value", [&] { own->openKey("K")->deleteValue("V"); }, false},
        {"another connection's delete of a key", [&] { other->deleteKey("K\\Sub"); }, false},
        {"own rolled back write",
         [&] {
             auto transaction = own->beginWrite();
             own->openKey("K")->writeValue("V", REG_BINARY, Bytes{4});
         },
         false},
    };
    for (const Step& step : steps) {
        // Copied out, so that the step and the later call of history() cannot change what is
        // compared. It is taken anew for each step, so one break does not carry over to the next.
        const StoreHistory before = *own->history();
        step.run();
        EXPECT_EQ(own->history()->catchesUpFrom(before), step.catchesUp) << step.description;
    }

    // What was read inside a write transaction that was rolled back was never stored, even when the
    // next write takes the same generation again.
    StoreHistory inside;
    {
        // Read after the write and before the rollback, so this history covers a {5} that is never
        // stored.
        auto transaction = own->beginWrite();
        ASSERT_TRUE(own->openKey("K")->writeValue("V", REG_BINARY, Bytes{5}));
        inside = *own->history();
    }
    ASSERT_TRUE(other->openKey("K")->writeValue("V", REG_BINARY, Bytes{6}));
    // The rolled back write and the committed {6} bear the same number. If the first was n, this
    // one is n again, so the generation alone cannot tell them apart and the history has to differ
    // in something else.
    EXPECT_EQ(own->history()->generation, inside.generation);
    EXPECT_FALSE(own->history()->catchesUpFrom(inside));

    // What a write transaction changes after its history was read is written after that history.
    {
        auto transaction = own->beginWrite();
        ASSERT_TRUE(own->openKey("K")->writeValue("V", REG_BINARY, Bytes{7}));
        // Falls between two writes of one transaction. A reader that saw {7} here must be told of
        // {8}, so the second write needs a higher generation than this one although both commit
        // together.
        inside = *own->history();
        ASSERT_TRUE(own->openKey("K")->writeValue("V", REG_BINARY, Bytes{8}));
        ASSERT_TRUE(transaction.commit());
    }
    std::uint8_t buffer[1] = {};
    ValueRead reads[] = {{"V", buffer, {}}};
    own->openKey("K")->readValuesWrittenAfter(reads, inside.generation);
    EXPECT_EQ(reads[0].result.status, ReadStatus::Ok);
    EXPECT_EQ(buffer[0], 8);
    {
        auto transaction = own->beginWrite();
        ASSERT_TRUE(own->openKey("K")->writeValue("V", REG_BINARY, Bytes{9}));
        inside = *own->history();
        // The same split with a deletion: the reader saw {9}, and no later write would tell it
        // that V is gone, so the history must refuse the catch-up.
        ASSERT_TRUE(own->openKey("K")->deleteValue("V"));
        ASSERT_TRUE(transaction.commit());
    }
    EXPECT_FALSE(own->history()->catchesUpFrom(inside));
}

// A store as an earlier build made it, before values carried the generation that wrote them.
void removeHistory(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "DROP INDEX key_values_written; DROP TABLE store_history; "
                           "ALTER TABLE key_values DROP COLUMN generation",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_F(RegistryFileTest, StoreOfAnEarlierBuildIsReadAsBeforeAndGainsItsHistoryWhenWritable) {
    // The connection is a temporary that closes with this statement, which leaves the file to
    // removeHistory alone.
    ASSERT_TRUE(openUser()->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    removeHistory(userFile());

    // A read-only connection cannot add the missing tables, so it has to work with the old layout:
    // plain reads succeed and there is no history.
    auto reader = Registry::open(userFile(), Root::CurrentUser, Access::ReadOnly);
    EXPECT_EQ(reader->openKey("K")->value("V")->data, Bytes{1});
    EXPECT_FALSE(reader->history());
    std::uint8_t buffer[1] = {};
    ValueRead reads[] = {{"V", buffer, {}}};
    reader->openKey("K")->readValuesWrittenAfter(reads, 0);
    // Failed and not Unchanged, which would tell the caller that it is up to date although nothing
    // could be compared.
    EXPECT_EQ(reads[0].result.status, ReadStatus::Failed);

    auto writer = openUser();
    ASSERT_TRUE(writer->history());
    // The writable opening has added the history by now. V was there before that and must count as
    // no newer than this generation, so below only W is reported.
    const std::uint64_t before = writer->history()->generation;
    ASSERT_TRUE(writer->openKey("K")->writeValue("W", REG_BINARY, Bytes{2}));
    EXPECT_EQ(writer->openKey("K")->values().size(), 2u);
    // Both requests may share the one byte because only W is expected to be filled in.
    ValueRead both[] = {{"V", buffer, {}}, {"W", buffer, {}}};
    writer->openKey("K")->readValuesWrittenAfter(both, before);
    EXPECT_EQ(both[0].result.status, ReadStatus::Unchanged);
    EXPECT_EQ(both[1].result.status, ReadStatus::Ok);
}

// A store as earlier builds made it: 16 KiB pages, WAL mode.
void makeStoreWithSmallPages(const std::filesystem::path& file, std::unique_ptr<Registry> registry) {
    ASSERT_TRUE(registry->openKey("A\\B", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes(1592, 7)));
    ASSERT_TRUE(registry->openKey("A", OpenMode::Create)->writeValue("W", REG_DWORD, Bytes{1, 0, 0, 0}));
    registry.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The order matters: SQLite keeps the page size of a database that is in WAL mode, so the mode
    // is left first, VACUUM then rewrites the file with the new size, and WAL mode is set again
    // last.
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE; PRAGMA page_size=16384; VACUUM; PRAGMA journal_mode=WAL",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

// Opens read-only, so that asking changes nothing. Any failure gives 0, which equals no real page
// size. The statement is finalized before the close, which SQLite would refuse otherwise; both
// calls accept the null pointers left by an early failure.
int pageSizeOf(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    int size = 0;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        size = sqlite3_column_int(statement, 0);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return size;
}

TEST_F(RegistryFileTest, StoreWithSmallPagesIsRebuiltWithItsValuesWhenNobodyElseHasItOpen) {
    makeStoreWithSmallPages(userFile(), openUser());
    ASSERT_EQ(pageSizeOf(userFile()), 16384);
    // Also writes X, so a store has to take changes as well as keep its values. The second run
    // writes the same X again, which is why key A ends with two values, W and X.
    auto check = [](Registry& registry) {
        EXPECT_EQ(registry.openKey("a\\b")->value("V")->data, Bytes(1592, 7));
        EXPECT_EQ(registry.openKey("A")->value("W")->type, REG_DWORD);
        EXPECT_TRUE(registry.openKey("A")->writeValue("X", REG_BINARY, Bytes{5}));
    };
    {
        // Another program has the store open: it keeps its pages and works as before.
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(userFile().c_str(), &other), SQLITE_OK);
        // sqlite3_open alone does not read the file; the first statement does. Without this query
        // the other program would not yet count as having the store open.
        EXPECT_EQ(sqlite3_exec(other, "SELECT count(*) FROM keys", nullptr, nullptr, nullptr), SQLITE_OK);
        auto registry = openUser();
        check(*registry);
        EXPECT_EQ(pageSizeOf(userFile()), 16384);
        sqlite3_close(other);
    }
    // Both connections of the block above are closed, so this opening is alone with the file and
    // may rebuild it with pages of 65536 bytes, the largest SQLite has.
    auto registry = openUser();
    EXPECT_EQ(pageSizeOf(userFile()), 65536);
    check(*registry);
    EXPECT_EQ(registry->openKey("A")->value("X")->data, Bytes{5});
    EXPECT_EQ(registry->openKey("A")->values().size(), 2u);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct DamagedFile {
    const char* name;
    std::string content;
};

class DamagedStoreTest : public RegistryFileTest, public ::testing::WithParamInterface<DamagedFile> {};

TEST_P(DamagedStoreTest, IsKeptAsideAndAFreshStoreStarts) {
    // No store has been opened yet, so the folder for the garbage has to be made here.
    std::filesystem::create_directories(userFile().parent_path());
    const std::string garbage = GetParam().content;
    writeFile(userFile(), garbage);

    ::testing::internal::CaptureStderr();
    auto registry = openUser();
    const std::string message = ::testing::internal::GetCapturedStderr();

    ASSERT_TRUE(registry->isOpen());
    ASSERT_TRUE(registry->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    std::vector<std::filesystem::path> kept;
    for (const auto& entry : std::filesystem::directory_iterator(userFile().parent_path())) {
        // What follows the prefix is chosen when the file is put aside, so the test looks for the
        // prefix and takes the full name from the folder.
        if (entry.path().filename().string().starts_with("registry.sqlite3.damaged-")) {
            kept.push_back(entry.path());
        }
    }
    ASSERT_EQ(kept.size(), 1u) << message;
    EXPECT_EQ(fileText(kept[0]), garbage);
    // One line break means one message, which must name the kept file so that the user can find
    // it.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    EXPECT_NE(message.find(kept[0].string()), std::string::npos) << message;
}

// The header is given with its length because its sixteenth byte is a NUL, where a plain literal
// would end. With 8176 more bytes it comes to 8192, as long as the text case, so those two differ
// only in how they begin.
INSTANTIATE_TEST_SUITE_P(
    Registry, DamagedStoreTest,
    ::testing::Values(DamagedFile{"Text", std::string(8192, 'x')}, DamagedFile{"ShortFile", "SQLite"},
                      DamagedFile{"HeaderThenGarbage", std::string("SQLite format 3\0", 16) + std::string(8176, 'x')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryFileTest, JournalOfAFileThatIsNoDatabaseGoesAsideWithIt) {
    std::filesystem::create_directories(userFile().parent_path());
    writeFile(userFile(), std::string(4096, 'x'));
    writeFile(userFile().string() + "-wal", "journal");
    ::testing::internal::CaptureStderr();
    auto registry = openUser();
    ::testing::internal::GetCapturedStderr();
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(userFile().parent_path())) {
        // Found by its content, since its new name is what is being tested.
        if (fileText(entry.path()) == "journal") {
            kept.push_back(entry.path().filename().string());
        }
    }
    ASSERT_EQ(kept.size(), 1u);
    // SQLite looks for a journal under the database's name with "-wal" added, so the suffix has to
    // stay at the very end for the journal to still belong to the kept file.
    EXPECT_TRUE(kept[0].starts_with("registry.sqlite3.damaged-") && kept[0].ends_with("-wal")) << kept[0];
}

// The mask drops the file type and keeps the permission bits. A missing path gives 0, which
// matches neither 0700 nor 0600, so an absent file fails the check too.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A user's store holds recorded macros, and a macro may hold a typed password.
TEST_F(RegistryFileTest, TheUsersStoreIsTheUsersAloneAndIsMadeSoWhenItIsOpened) {
    const std::filesystem::path folder = userFile().parent_path();
    const std::vector<std::filesystem::path> files{userFile(), userFile().string() + "-wal",
                                                   userFile().string() + "-shm"};
    const auto expectPrivate = [&] {
        EXPECT_EQ(modeOf(folder), 0700u) << folder;
        for (const auto& file : files) {
            EXPECT_EQ(modeOf(file), 0600u) << file;
        }
    };
    // With this mask new folders would usually get 0755 and new files 0644, so the private modes
    // cannot come from the environment. The mask belongs to the whole process and is put back at
    // the end.
    const mode_t umaskBefore = ::umask(022);
    // The writer keeps its journal files in place.
    auto writer = openUser();
    ASSERT_TRUE(writer->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    {
        SCOPED_TRACE("made");
        expectPrivate();
    }
    ::chmod(folder.c_str(), 0755);
    for (const auto& file : files) {
        ::chmod(file.c_str(), 0644);
    }
    {
        SCOPED_TRACE("opened again after a build that made them readable");
        // The first connection is still open, so the modes have to be tightened on files in use,
        // the journal files included.
        auto reader = openUser();
        EXPECT_EQ(reader->openKey("K")->value("V")->data, Bytes{1});
        expectPrivate();
    }
    {
        SCOPED_TRACE("folders above the store's that are missing");
        // Neither home nor .config exists yet. Each folder made on the way down must be private,
        // not just the last one.
        const std::filesystem::path configHome = root() / "home" / ".config";
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        EXPECT_TRUE(Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadWrite)->isOpen());
        for (const auto& made : {root() / "home", configHome, configHome / "vexa"}) {
            EXPECT_EQ(modeOf(made), 0700u) << made;
        }
        EXPECT_EQ(modeOf(userRegistryPath()), 0600u);
    }
    ::umask(umaskBefore);
}

// Root running with another user's configuration folder (a session's environment kept by sudo) would
// leave a store of root's there that the user's own programs cannot open.
TEST_F(RegistryFileTest, AStoreInAFolderOfAnotherUserIsNeitherMadeNorOpened) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    // chown takes a bare number, so no account with this id is needed.
    constexpr uid_t OTHER_USER = 4242;
    const std::filesystem::path folder = userFile().parent_path();
    // The first case gives away the parent while the store's own folder is still missing, so a
    // folder would have to be made in foreign ground. The second gives away the folder itself
    // under a parent that belongs to root again.
    const struct {
        const char* name;
        std::filesystem::path foreign;
        std::string problem;
    } cases[] = {
        {"the configuration home", configHome(),
         "the configuration folder " + folder.string() + " lies in " + configHome().string() +
             ", which belongs to another user"},
        {"the store's folder", folder, "the configuration folder " + folder.string() + " belongs to another user"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.foreign);
        ASSERT_EQ(::chown(c.foreign.c_str(), OTHER_USER, OTHER_USER), 0);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(openUser()->isOpen());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "vexa: the registry store " + userFile().string() + " cannot be opened: " + c.problem + "\n");
        // The same wording is available without opening a store.
        EXPECT_EQ(userRegistryFolder().problem, c.problem);
        EXPECT_FALSE(std::filesystem::exists(userFile()));
        std::filesystem::remove_all(folder);
        // Undone for the next case, which would otherwise meet the foreign parent first and report
        // the wrong problem.
        ASSERT_EQ(::chown(configHome().c_str(), geteuid(), getegid()), 0);
    }
}

// Another process keeps the store's file aside, with its journal files, as a damaged store is kept,
// and starts a fresh store in its place.
std::filesystem::path moveAside(const std::filesystem::path& file) {
    const std::filesystem::path kept = file.string() + ".damaged-test";
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::rename(file.string() + suffix, kept.string() + suffix, ignored);
    }
    return kept;
}

TEST_F(RegistryFileTest, ConnectionFollowsAFreshStorePutInPlaceOfItsFile) {
    auto other = openUser();
    ASSERT_TRUE(other->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    auto oldKey = other->openKey("K");
    ASSERT_TRUE(oldKey);
    const std::uint64_t stamp = other->changeStamp();
    const StoreHistory history = *other->history();

    const std::filesystem::path kept = moveAside(userFile());
    auto fresh = openUser();
    // The key ids of the fresh store mean other keys than the old ones.
    ASSERT_TRUE(fresh->openKey("First", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{9}));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fresh->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{2}));
    }

    // The connection was not reopened: it has to notice by itself that another file lies at its
    // path.
    EXPECT_EQ(other->openKey("K")->value("V")->data, Bytes{2}) << "reads the fresh store";
    EXPECT_NE(other->changeStamp(), stamp);
    ASSERT_TRUE(other->history());
    // A fresh store counts its generations from its own start, yet on this connection the number
    // must not fall below one already handed out.
    EXPECT_GE(other->history()->generation, history.generation);
    EXPECT_FALSE(other->history()->catchesUpFrom(history)) << "a catch-up reader reads everything anew";
    // The old key's id may belong to another key by now, such as First with its {9}, so the old
    // object must give nothing instead of that key's value, and the write below must not land
    // there either.
    EXPECT_FALSE(oldKey->value("V")) << "a key of the old file is gone";
    EXPECT_FALSE(oldKey->writeValue("V", REG_BINARY, Bytes{7}));

    ASSERT_TRUE(other->openKey("K")->writeValue("V", REG_BINARY, Bytes{3}));
    EXPECT_EQ(fresh->openKey("K")->value("V")->data, Bytes{3}) << "writes land in the fresh store";
    EXPECT_EQ(Registry::open(kept, Root::CurrentUser, Access::ReadOnly)->openKey("K")->value("V")->data, Bytes{1})
        << "the kept file is left as it was";
}

TEST_F(RegistryFileTest, StartingAfreshKeepsTheFileOnceWhenBothProgramsFindItDamaged) {
    auto own = openUser();
    auto other = openUser();
    ASSERT_TRUE(own->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    ::testing::internal::CaptureStderr();
    // The file is in good order here: startAfresh puts it aside when told to and does not judge
    // its content.
    const auto kept = own->startAfresh();
    const std::string message = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->filename().string().starts_with("registry.sqlite3.damaged-")) << *kept;
    EXPECT_NE(message.find(kept->string()), std::string::npos) << message;
    EXPECT_FALSE(own->openKey("K")) << "the fresh store is empty";
    ASSERT_TRUE(own->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{2}));

    // The other connection, still on the old file, finds it kept already and follows to the fresh store.
    EXPECT_EQ(other->startAfresh(), kept);
    // Had the second call put the file at the path aside again, the {2} written above would have
    // gone with it and K would be missing here.
    EXPECT_EQ(other->openKey("K")->value("V")->data, Bytes{2});
    EXPECT_EQ(Registry::open(*kept, Root::CurrentUser, Access::ReadOnly)->openKey("K")->value("V")->data, Bytes{1});
}

TEST_F(RegistryFileTest, MachineStoreIsReadOnlyAndMayBeAbsent) {
    ::testing::internal::CaptureStderr();
    auto absent = Registry::open(machineRegistry(), Root::LocalMachine, Access::ReadOnly);
    // Having no machine store is an ordinary state, so opening it prints nothing, and asking to
    // create a key neither succeeds nor makes the file.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(absent->openKey("Software"));
    EXPECT_FALSE(absent->openKey("Software", OpenMode::Create));
    EXPECT_FALSE(std::filesystem::exists(machineRegistry()));

    {
        // Only a connection opened for writing can set the store up. The block closes it before
        // the read-only one opens.
        auto installer = Registry::open(machineRegistry(), Root::LocalMachine, Access::ReadWrite);
        ASSERT_TRUE(
            installer->openKey("Software\\App", OpenMode::Create)->writeValue("Path", REG_SZ, Bytes{'a', 0, 0, 0}));
    }
    auto machine = Registry::open(machineRegistry(), Root::LocalMachine, Access::ReadOnly);
    auto key = machine->openKey("software\\app");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->value("path")->data, (Bytes{'a', 0, 0, 0}));
    EXPECT_FALSE(key->writeValue("Path", REG_SZ, Bytes{}));
    EXPECT_FALSE(machine->openKey("Software\\Other", OpenMode::Create));
}

// Runs `step` in a child process with its standard error going to `errors`; its exit status, or -1 when it
// had not ended after ten seconds and was killed: a store that hangs its opener fails the test instead of
// stopping it.
int exitOfChild(const std::function<int()>& step, const std::filesystem::path& errors) {
    const pid_t child = fork();
    if (child == 0) {
        // Truncated on each call, so a file used again holds only the messages of the latest
        // child.
        const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(fd, STDERR_FILENO);
        // Leaves without running destructors or exit handlers, so the child does not clean up the
        // temporary folder or the test framework's state that the parent still uses.
        std::_Exit(step());
    }
    int status = 0;
    // 500 rounds of 20 ms make the ten seconds. A child that a signal ended gives -1 as well, not
    // only one that hung.
    for (int waited = 0; waited < 500; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(child, SIGKILL);
    // Collects the killed child, which would otherwise stay behind as a zombie.
    waitpid(child, &status, 0);
    return -1;
}

struct OddFile {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    // The type of the entry itself, as symlink_status tells it, so a link counts as a link and not
    // as what it points to.
    std::filesystem::file_type type;
};

// Opening a FIFO for reading waits until somebody opens it for writing, which is how a careless
// opening could hang; the link leads to the same trap by a detour.
const OddFile ODD_FILES[] = {
    {"FIFO", [](const std::filesystem::path& path) { mkfifo(path.c_str(), 0600); }, std::filesystem::file_type::fifo},
    {"folder", [](const std::filesystem::path& path) { std::filesystem::create_directory(path); },
     std::filesystem::file_type::directory},
    {"link to a FIFO",
     [](const std::filesystem::path& path) {
         mkfifo((path.string() + ".target").c_str(), 0600);
         std::filesystem::create_symlink(path.string() + ".target", path);
     },
     std::filesystem::file_type::symlink},
    {"socket",
     [](const std::filesystem::path& path) {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // One byte less than the field is copied into a zeroed address, so the path always ends
         // in a NUL. A longer path would be cut, and the test's check that something lies at the
         // store path would then fail.
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         // The entry that bind made stays in the folder after the close, with nobody listening
         // behind it.
         close(fd);
     },
     std::filesystem::file_type::socket},
};

TEST_F(RegistryFileTest, SomethingOtherThanAFileAtTheStorePathIsKeptAsideAndAFreshStoreStarts) {
    std::filesystem::create_directories(userFile().parent_path());
    for (const OddFile& odd : ODD_FILES) {
        SCOPED_TRACE(odd.name);
        odd.make(userFile());
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(userFile())));
        // Lies outside the store's folder, which is searched for kept files and emptied after each
        // kind.
        const std::filesystem::path errors = root() / "errors";
        const int status = exitOfChild(
            [this] {
                const bool written = openUser()->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1});
                // Opened a second time, to show that the fresh store is found again at the path
                // and not put aside in its turn.
                return written && openUser()->openKey("K")->value("V") ? 0 : 1;
            },
            errors);
        EXPECT_EQ(status, 0) << "0: the fresh store works, 1: it does not, -1: the opening hung";
        const std::string message = fileText(errors);
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find("is a"), std::string::npos) << message;
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(userFile().parent_path())) {
            if (entry.path().filename().string().starts_with("registry.sqlite3.damaged-")) {
                kept.push_back(entry.path());
            }
        }
        ASSERT_EQ(kept.size(), 1u);
        // The entry was moved as it is, neither copied nor followed: a link is still a link.
        EXPECT_EQ(std::filesystem::symlink_status(kept[0]).type(), odd.type);
        EXPECT_NE(message.find(kept[0].string()), std::string::npos) << message;
        std::filesystem::remove_all(userFile().parent_path());
        std::filesystem::create_directories(userFile().parent_path());
    }
}

TEST_F(RegistryFileTest, MachineStoreThatIsNoFileIsLeftAloneAndReadsAsEmpty) {
    mkfifo(machineRegistry().c_str(), 0600);
    const std::filesystem::path errors = root() / "errors";
    const int status = exitOfChild(
        [this] {
            auto machine = Registry::open(machineRegistry(), Root::LocalMachine, Access::ReadOnly);
            // An opening that failed must still give an object whose lookups find nothing, so
            // callers need no special case.
            return !machine->isOpen() && !machine->openKey("Software") ? 0 : 1;
        },
        errors);
    EXPECT_EQ(status, 0) << "0: read as empty, 1: it was not, -1: the opening hung";
    EXPECT_EQ(fileText(errors),
              "vexa: the registry store " + machineRegistry().string() + " is a FIFO, not a file; it is not used\n");
    // Unlike the user's store, the machine's is opened read-only here, so the odd entry stays in
    // place and is only reported.
    EXPECT_EQ(std::filesystem::status(machineRegistry()).type(), std::filesystem::file_type::fifo);
}

// Runs `step` as a user that is not root when the test runs as root, so that file modes hold for it.
int exitAsOrdinaryUser(const std::filesystem::path& tree, const std::function<int()>& step,
                       const std::filesystem::path& errors) {
    if (geteuid() != 0) {
        return exitOfChild(step, errors);
    }
    constexpr uid_t NOBODY = 65534;
    // The child must be able to reach and change the files once it is no longer root. lchown
    // changes a link itself and not its target, and the iterator leaves out the top folder, which
    // follows separately.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
        lchown(entry.path().c_str(), NOBODY, NOBODY);
    }
    chown(tree.c_str(), NOBODY, NOBODY);
    // The group goes first, because after setuid the process may no longer change it. Exit status
    // 2 keeps a failed switch apart from the step's own 0 and 1. The error file is opened before
    // the switch, still as root.
    return exitOfChild([&step] { return setgid(NOBODY) == 0 && setuid(NOBODY) == 0 ? step() : 2; }, errors);
}

TEST_F(RegistryFileTest, StoreThatCannotBeUsedSaysWhatIsWrongAndIsLeftAsItIs) {
    std::filesystem::create_directories(userFile().parent_path());
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(userFile().c_str(), &db), SQLITE_OK);
        // A sound database that happens to have a table named keys: it is not damaged, so it must
        // be neither put aside nor given the registry's tables.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE keys(a, b); INSERT INTO keys VALUES(1, 2)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string foreign = fileText(userFile());
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(openUser()->isOpen());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "vexa: the registry store " + userFile().string() +
                  " cannot be opened: it is another program's SQLite database, not a registry store\n");
    EXPECT_EQ(fileText(userFile()), foreign);

    std::filesystem::remove(userFile());
    ASSERT_TRUE(openUser()->openKey("K", OpenMode::Create)->writeValue("V", REG_BINARY, Bytes{1}));
    // Replaces the mode with 0440. The opening must respect that and not make the file writable
    // again on its own.
    std::filesystem::permissions(userFile(), std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::filesystem::path errors = root() / "errors";
    // Root may write to a file whatever its mode, so the read-only case shows only under an
    // ordinary user.
    const int status = exitAsOrdinaryUser(
        root(), [this] { return openUser()->openKey("K", OpenMode::Create) ? 1 : 0; }, errors);
    EXPECT_EQ(status, 0) << "0: not opened for writing, 1: opened, 2: cannot act as another user";
    EXPECT_EQ(fileText(errors),
              "vexa: the registry store " + userFile().string() + " cannot be opened: the file is read-only\n");
}

} // namespace
} // namespace vexa::platform
