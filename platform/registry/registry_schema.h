#pragma once

// Opening a store's file: the check that it is whole and ours, and the tables, page size and journal a
// writable store is given, which bring a store that earlier builds made up to date. Internal to the
// registry.

#include "platform/registry/registry.h"

#include <sqlite3.h>

#include <string>

namespace vexa::platform {

// A lock held by another process is waited for this long before an operation gives up.
inline constexpr int BUSY_TIMEOUT_MS = 10000;

enum class OpenOutcome { Ok, Damaged, Failed };

// How an attempt to open a store went, and in words what was wrong when it failed.
struct Opening {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string problem;
    int code = SQLITE_OK; // of the step that failed
};

// The outcome of a step that failed with `code`, in SQLite's words, which must be taken before the next
// call on the connection replaces them.
Opening failedStep(sqlite3* db, int code);

int exec(sqlite3* db, const char* sql);

// Whether the file is whole, as far as SQLite's quick check can tell.
Opening checkIntegrity(sqlite3* db);

// A store has both tables, or no table at all while it is new. A database with other tables is another
// program's: it is neither given our tables nor rebuilt.
bool belongsToAnotherProgram(sqlite3* db);

// Makes a writable store ready: its page size, journal and tables.
Opening prepareForWriting(sqlite3* db, Root root);

} // namespace vexa::platform
