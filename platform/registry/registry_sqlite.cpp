// The key and value operations of a store and their transactions, each a use of one prepared statement.

#include "platform/registry/registry_backend.h"
#include "platform/registry/registry_batch_read.h"
#include "platform/registry/registry_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace vexa::platform {

namespace {

StoreProblem problemOf(int code, int error) {
    switch (code & 0xFF) {
    case SQLITE_OK:
        return StoreProblem::None;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreProblem::Locked;
    case SQLITE_FULL:
        return StoreProblem::Full;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return StoreProblem::ReadOnly;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StoreProblem::Damaged;
    default:
        break;
    }
    // SQLite calls only a short write a full disk; a write refused for its size, or by the file's
    // permissions, comes as an I/O error with the system's reason.
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return StoreProblem::Full;
    case EACCES:
    case EPERM:
    case EROFS:
        return StoreProblem::ReadOnly;
    default:
        return StoreProblem::Other;
    }
}

} // namespace

StoreProblem RegistryBackend::lastProblem() const {
    const Database& d = *m_database;
    if (!d.prepared && d.failure == SQLITE_OK) {
        return StoreProblem::Other;
    }
    return problemOf(d.failure, d.failureErrno);
}

void RegistryBackend::setBusyTimeout(std::chrono::milliseconds wait) {
    m_busyTimeout = wait;
    if (m_database->db != nullptr) {
        sqlite3_busy_timeout(m_database->db, static_cast<int>(wait.count()));
    }
}

bool RegistryBackend::isOpen() const {
    return m_database->prepared;
}

std::uint64_t RegistryBackend::changeStamp() const {
    return m_database->stamp;
}

void RegistryBackend::releaseCachedPages() {
    if (m_database->db != nullptr && m_database->depth == 0) {
        sqlite3_db_release_memory(m_database->db);
    }
}

std::uint64_t RegistryBackend::serial() const {
    return m_serial;
}

std::optional<StoreHistory> RegistryBackend::history() {
    Database& d = *m_database;
    if (!d.hasHistory) {
        return std::nullopt;
    }
    Use use(*d.readHistory);
    if (use.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    d.historyRead = true;
    return StoreHistory{static_cast<std::uint64_t>(use.integer(0)), static_cast<std::uint64_t>(use.integer(1)),
                        d.undone};
}

bool RegistryBackend::begin(bool write) {
    followReplacedFile();
    Database& d = *m_database;
    if (!d.prepared) {
        return false;
    }
    if (d.depth > 0) {
        ++d.depth;
        return true;
    }
    if (const int code = Use(write ? *d.beginImmediate : *d.begin).step(); code != SQLITE_DONE) {
        if (write) {
            d.fail(code);
        }
        return false;
    }
    if (write) {
        d.failure = SQLITE_OK;
    }
    d.depth = 1;
    d.writing = write;
    d.doomed = false;
    d.writeGeneration = 0;
    if (!d.checkVersion()) {
        Use(*d.rollback).run();
        d.depth = 0;
        return false;
    }
    return true;
}

bool RegistryBackend::commit() {
    Database& d = *m_database;
    if (d.depth > 1) {
        --d.depth;
        return true;
    }
    const int code = d.doomed ? SQLITE_ABORT : Use(*d.commit).step();
    if (code != SQLITE_DONE) {
        // A doomed transaction keeps the reason of the write that doomed it.
        if (!d.doomed) {
            d.fail(code);
        }
        Use(*d.rollback).run();
        d.changed();
        d.undo();
        d.depth = 0;
        return false;
    }
    d.depth = 0;
    return true;
}

void RegistryBackend::rollback() {
    Database& d = *m_database;
    if (d.depth > 1) {
        --d.depth;
        d.doomed = true;
        return;
    }
    Use(*d.rollback).run();
    // Whatever this transaction wrote is gone again.
    if (d.writing || d.writeGeneration != 0) {
        d.changed();
    }
    d.undo();
    d.depth = 0;
}

bool RegistryBackend::writeOut() {
    Database& d = *m_database;
    if (d.depth == 0) {
        return false;
    }
    // A write that failed leaves SQLite's cache in an error state that only a rollback ends.
    if (const int code = sqlite3_db_cacheflush(d.db); code != SQLITE_OK) {
        d.fail(code);
        d.doomed = true;
        return false;
    }
    return true;
}

void RegistryBackend::abandon() {
    Database& d = *m_database;
    if (d.depth > 1) {
        --d.depth;
        return;
    }
    rollback();
}

std::optional<std::int64_t> RegistryBackend::childKey(std::int64_t parent, std::string_view name, bool create) {
    Database& d = *m_database;
    {
        Use use(*d.selectKey);
        use.bind(1, parent).bind(2, name);
        if (use.step() == SQLITE_ROW) {
            return use.integer(0);
        }
    }
    if (!create) {
        return std::nullopt;
    }
    if (!d.noteChange(false)) {
        return std::nullopt;
    }
    Use use(*d.insertKey);
    use.bind(1, parent).bind(2, name);
    if (const int code = use.step(); code != SQLITE_DONE) {
        d.fail(code);
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(d.db);
}

bool RegistryBackend::deleteKey(std::int64_t id) {
    Database& d = *m_database;
    if (!d.noteChange(true)) {
        return false;
    }
    Use use(*d.deleteKey);
    use.bind(1, id);
    return use.run() && sqlite3_changes(d.db) > 0;
}

ReadResult RegistryBackend::read(std::int64_t key, std::string_view name, std::span<std::uint8_t> buffer) {
    Use use(*m_database->selectValue);
    use.bind(1, key).bind(2, name);
    const int code = use.step();
    if (code == SQLITE_DONE) {
        return {ReadStatus::Missing, 0, 0};
    }
    if (code != SQLITE_ROW) {
        return {ReadStatus::Failed, 0, 0};
    }
    const auto type = static_cast<std::uint32_t>(use.integer(1));
    const std::span<const std::uint8_t> data = use.blob(2);
    if (data.size() > buffer.size()) {
        return {ReadStatus::TooLong, type, data.size()};
    }
    std::copy(data.begin(), data.end(), buffer.begin());
    return {ReadStatus::Ok, type, data.size()};
}

void RegistryBackend::readMany(std::int64_t key, std::span<ValueRead> reads,
                               std::optional<std::uint64_t> writtenAfter) {
    Database& d = *m_database;
    BatchRead batch(reads, writtenAfter ? ReadStatus::Unchanged : ReadStatus::Missing);
    if (writtenAfter && !d.hasHistory) {
        batch.fail();
        return;
    }
    d.batch = &batch;
    Use use(writtenAfter ? *d.scanWritten : *d.scanValues);
    use.bind(1, key);
    if (writtenAfter) {
        use.bind(2, static_cast<std::int64_t>(*writtenAfter));
    }
    const bool scanned = use.step() == SQLITE_ROW;
    d.batch = nullptr;
    if (!scanned) {
        batch.fail();
    }
}

std::optional<RegistryValue> RegistryBackend::value(std::int64_t key, std::string_view name) {
    Use use(*m_database->selectValue);
    use.bind(1, key).bind(2, name);
    if (use.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> data = use.blob(2);
    return RegistryValue{use.text(0), static_cast<std::uint32_t>(use.integer(1)), {data.begin(), data.end()}};
}

std::vector<RegistryValue> RegistryBackend::values(std::int64_t key) {
    std::vector<RegistryValue> result;
    Use use(*m_database->listValues);
    use.bind(1, key);
    while (use.step() == SQLITE_ROW) {
        const std::span<const std::uint8_t> data = use.blob(2);
        result.push_back({use.text(0), static_cast<std::uint32_t>(use.integer(1)), {data.begin(), data.end()}});
    }
    return result;
}

std::vector<std::string> RegistryBackend::subkeys(std::int64_t key) {
    std::vector<std::string> result;
    Use use(*m_database->listSubkeys);
    use.bind(1, key);
    while (use.step() == SQLITE_ROW) {
        result.push_back(use.text(0));
    }
    return result;
}

bool RegistryBackend::write(std::int64_t key, std::string_view name, std::uint32_t type,
                            std::span<const std::uint8_t> data) {
    Database& d = *m_database;
    if (!d.noteChange(false)) {
        return false;
    }
    Use use(*d.upsertValue);
    use.bind(1, key).bind(2, name).bind(3, static_cast<std::int64_t>(type)).bind(4, data).bind(5, d.writeGeneration);
    if (const int code = use.step(); code != SQLITE_DONE) {
        d.fail(code);
        return false;
    }
    return true;
}

bool RegistryBackend::erase(std::int64_t key, std::string_view name) {
    Database& d = *m_database;
    if (!d.noteChange(true)) {
        return false;
    }
    Use use(*d.deleteValue);
    use.bind(1, key).bind(2, name);
    return use.run() && sqlite3_changes(d.db) > 0;
}

} // namespace vexa::platform
