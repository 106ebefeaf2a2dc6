#pragma once

// The connection behind a RegistryBackend: its prepared statements, its transaction and the change
// stamps and generations it hands out. Internal to the registry.

#include "platform/registry/registry_backend.h"
#include "platform/registry/registry_recovery.h"
#include "platform/registry/sqlite_statement.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vexa::platform {

class BatchRead;

// Stamps are unique within the process, so that no two connections ever hand out the same one.
std::uint64_t nextStamp();

struct RegistryBackend::Database {
    sqlite3* db = nullptr;
    std::optional<FileIdentity> identity; // the file SQLite opened at the store's path, when it opened one
    std::unique_ptr<Statement> begin, beginImmediate, commit, rollback, dataVersion;
    std::unique_ptr<Statement> selectKey, insertKey, deleteKey, listSubkeys;
    std::unique_ptr<Statement> selectValue, listValues, scanValues, deleteValue;
    // Those that use the store's history
    std::unique_ptr<Statement> readHistory, advanceGeneration, markRemoval, scanWritten, upsertValue;
    bool prepared = false;
    bool hasHistory = false;
    std::string problem;     // why the statements could not be prepared
    int failure = SQLITE_OK; // the code of the last write step that failed
    int failureErrno = 0;    // and the system's error number behind it

    std::vector<std::unique_ptr<Statement>*> statements() {
        return {&begin,     &beginImmediate, &commit,      &rollback,   &dataVersion, &selectKey,  &insertKey,
                &deleteKey, &listSubkeys,    &selectValue, &listValues, &scanValues,  &deleteValue};
    }
    std::vector<std::unique_ptr<Statement>*> historyStatements() {
        return {&readHistory, &advanceGeneration, &markRemoval, &scanWritten, &upsertValue};
    }

    BatchRead* batch = nullptr; // the readMany whose scan runs
    int depth = 0;
    bool writing = false;
    bool doomed = false;
    std::int64_t writeGeneration = 0; // of the open write transaction's latest changes
    bool historyRead = false;         // since the transaction's generation was taken
    std::uint64_t undone = 0;
    std::int64_t seenVersion = -1;
    std::uint64_t stamp = nextStamp();

    void changed() { stamp = nextStamp(); }
    // Keeps why a write step failed with `code`, before the next call on the connection replaces it.
    void fail(int code) {
        failure = code;
        failureErrno = db != nullptr ? sqlite3_system_errno(db) : 0;
    }

    // Notes a change that the open write transaction is about to make: the stamp moves on, the first
    // change gives the transaction its generation, and a removal is marked as the newest. A change after
    // the history was read takes the next generation, so that what was read then can still catch up with
    // it. False when that cannot be noted, and the change must not be made.
    bool noteChange(bool removal);

    // The open transaction was rolled back: its generation, if it took one, is free again, and what this
    // connection read under it may never have been.
    void undo();

    ~Database();

    // Registers the scan function and prepares every statement; `prepared` and `problem` say how it went.
    void prepare(Access access);

    // Moves the stamp on when another connection has committed since this one last looked.
    bool checkVersion();
};

} // namespace vexa::platform
