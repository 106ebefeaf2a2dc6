#include "platform/registry/registry_schema.h"

#include <chrono>
#include <cstring>

namespace vexa::platform {

namespace {

// Values are stored clustered by key and name, so that reading a key's values is one sequential pass.
// The largest pages keep a button record (1592 bytes) whole on its page with 40 neighbours, and a load
// after another program's save reads the 5.5 MB of settings again in 90 reads rather than 350.
constexpr int PAGE_SIZE = 65536;
constexpr const char* PAGE_SIZE_PRAGMA = "PRAGMA page_size=65536";
// The WAL is copied back into the database, with a sync of both, once it holds this many pages (16 MB,
// about three saves of every value).
constexpr const char* CHECKPOINT_PRAGMA = "PRAGMA wal_autocheckpoint=256";

constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS key_values(
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    seq INTEGER NOT NULL,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    generation INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY(key, name)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS key_values_order ON key_values(key, seq);
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(0, 0, '');
)sql";

// Stores that earlier builds made keep their values with generation 0, older than any write since.
constexpr const char* ADD_GENERATION = "ALTER TABLE key_values ADD COLUMN generation INTEGER NOT NULL DEFAULT 0";

// The history that lets a reader catch up with the store by reading only what was written since it
// last read (StoreHistory).
constexpr const char* HISTORY_SCHEMA = R"sql(
CREATE INDEX IF NOT EXISTS key_values_written ON key_values(key, generation);
CREATE TABLE IF NOT EXISTS store_history(
    id INTEGER PRIMARY KEY CHECK(id = 0),
    generation INTEGER NOT NULL,
    last_removal INTEGER NOT NULL);
INSERT OR IGNORE INTO store_history(id, generation, last_removal) VALUES(0, 0, 0);
)sql";

bool isDamage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool compiles(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    const bool compiled = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return compiled;
}

// Runs `step` again while another program holds a lock it needs, until the busy timeout has passed.
// SQLite waits by itself for most locks, but not for the one that turns a new store to WAL, which
// every program that creates the store at the same moment asks for.
template <typename Step>
int retriedWhileBusy(Step step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUSY_TIMEOUT_MS);
    for (;;) {
        const int code = step();
        const int primary = code & 0xFF;
        if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) || std::chrono::steady_clock::now() >= deadline) {
            return code;
        }
        sqlite3_sleep(5);
    }
}

// Creates the tables, and brings a store that earlier builds made up to them, in one transaction, so that
// two programs opening the store at once never both change it.
Opening createSchema(sqlite3* db) {
    int code = exec(db, "BEGIN IMMEDIATE");
    if (code != SQLITE_OK) {
        return failedStep(db, code);
    }
    code = exec(db, SCHEMA);
    if (code == SQLITE_OK && !compiles(db, "SELECT generation FROM key_values")) {
        code = exec(db, ADD_GENERATION);
    }
    if (code == SQLITE_OK) {
        code = exec(db, HISTORY_SCHEMA);
    }
    if (code == SQLITE_OK) {
        code = exec(db, "COMMIT");
    }
    if (code == SQLITE_OK) {
        return {};
    }
    Opening failed = failedStep(db, code);
    exec(db, "ROLLBACK");
    return failed;
}

// The first column of the first row of `sql`, or nothing.
std::string queryText(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    std::string result;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        result = text != nullptr ? text : "";
    }
    sqlite3_finalize(statement);
    return result;
}

// A store made with smaller pages is rebuilt with PAGE_SIZE pages, its content unchanged. That takes the
// file to itself for a moment; while another program has it open the store keeps its pages, and it is
// tried again at the next start. A failed rebuild leaves the store as it was.
void rebuildWithLargePages(sqlite3* db) {
    if (queryText(db, "PRAGMA page_size") == std::to_string(PAGE_SIZE)) {
        return;
    }
    sqlite3_busy_timeout(db, 0);
    // The page size of a store in WAL mode cannot change.
    if (queryText(db, "PRAGMA journal_mode=DELETE") == "delete" && exec(db, PAGE_SIZE_PRAGMA) == SQLITE_OK) {
        exec(db, "VACUUM");
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
}

} // namespace

// The outcome of a step that failed with `code`, in SQLite's words, which must be taken before the next
// call on the connection replaces them.
Opening failedStep(sqlite3* db, int code) {
    return {isDamage(code & 0xFF) ? OpenOutcome::Damaged : OpenOutcome::Failed, sqlite3_errmsg(db), code};
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

Opening checkIntegrity(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
    }
    Opening opening;
    if (code == SQLITE_ROW) {
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        if (result == nullptr || std::strcmp(result, "ok") != 0) {
            opening = {OpenOutcome::Damaged, result != nullptr ? result : "the integrity check failed", SQLITE_CORRUPT};
        }
    } else {
        opening = failedStep(db, sqlite3_extended_errcode(db));
    }
    sqlite3_finalize(statement);
    return opening;
}

// A store has both tables, or no table at all while it is new. A database with other tables is another
// program's: it is neither given our tables nor rebuilt.
bool belongsToAnotherProgram(sqlite3* db) {
    return queryText(db, "SELECT count(*) > 0 AND ifnull(sum(name IN ('keys', 'key_values')), 0) < 2 "
                         "FROM sqlite_schema WHERE type = 'table'") == "1";
}

// Makes a writable store ready: its page size, journal and tables.
Opening prepareForWriting(sqlite3* db, Root root) {
    // SQLite opens a file it may not write read-only without a word; every write would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) {
        return {OpenOutcome::Failed, "the file is read-only", SQLITE_READONLY};
    }
    // The current user's store is loaded and saved by two programs at once: WAL lets a load read its
    // snapshot while a save writes. The machine store is read by programs that cannot write its folder,
    // which WAL would need for its shared-memory file, so it keeps a rollback journal.
    const bool wal = root == Root::CurrentUser;
    // In WAL mode NORMAL syncs at checkpoints only: a commit is atomic and survives a crash of the
    // program, but the last commits before a power cut may be lost. With a rollback journal only FULL
    // keeps the file whole across a power cut.
    if (const int code = exec(db, PAGE_SIZE_PRAGMA); code != SQLITE_OK) {
        return failedStep(db, code);
    }
    rebuildWithLargePages(db);
    for (const char* pragma : {wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE",
                               wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", CHECKPOINT_PRAGMA}) {
        if (const int code = retriedWhileBusy([&] { return exec(db, pragma); }); code != SQLITE_OK) {
            return failedStep(db, code);
        }
    }
    Opening schema;
    retriedWhileBusy([&] {
        schema = createSchema(db);
        return schema.code;
    });
    return schema;
}

} // namespace vexa::platform
