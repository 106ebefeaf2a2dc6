#pragma once

// The storage behind Registry: keys by numeric id, values by (key id, name). Internal to the registry.

#include "platform/registry/registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

inline constexpr std::int64_t ROOT_KEY_ID = 0;

class RegistryBackend {
public:
    static std::unique_ptr<RegistryBackend> open(const std::filesystem::path& file, Root root, Access access);
    static std::unique_ptr<RegistryBackend> openInMemory();
    ~RegistryBackend();

    bool isOpen() const;
    // Which opening of the store's file the connection uses: it moves on when the connection follows a
    // file put in place of its own, whose key ids mean other keys.
    std::uint64_t opening() const { return m_opening; }
    std::optional<std::filesystem::path> startAfresh();
    StoreProblem lastProblem() const;
    void setBusyTimeout(std::chrono::milliseconds wait);
    std::uint64_t changeStamp() const;
    std::uint64_t serial() const;
    std::optional<StoreHistory> history();
    void releaseCachedPages();

    // Transactions nest: only the outermost begin, commit and rollback reach the database.
    bool begin(bool write);
    bool commit();
    // Rolls back; a nested rollback makes the outermost commit fail too.
    void rollback();
    // Writes the open transaction's changes to the files without committing them; a failure dooms it.
    bool writeOut();
    // Ends a single operation that failed: its statement changed nothing, so an enclosing transaction
    // goes on; on its own it is rolled back.
    void abandon();

    std::optional<std::int64_t> childKey(std::int64_t parent, std::string_view name, bool create);
    bool deleteKey(std::int64_t id);

    ReadResult read(std::int64_t key, std::string_view name, std::span<std::uint8_t> buffer);
    // All of the key's values, or only those written after a generation.
    void readMany(std::int64_t key, std::span<ValueRead> reads, std::optional<std::uint64_t> writtenAfter);
    std::optional<RegistryValue> value(std::int64_t key, std::string_view name);
    std::vector<RegistryValue> values(std::int64_t key);
    std::vector<std::string> subkeys(std::int64_t key);
    bool write(std::int64_t key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
    bool erase(std::int64_t key, std::string_view name);

    struct Database;

private:
    RegistryBackend(std::filesystem::path file, Root root, Access access);
    // Opens the store at m_file, keeping a file that cannot be one aside where the store may be written.
    void openFile();
    // Opens the file now at the store's path in place of the connection's own, when another was put
    // there (another process kept a damaged store aside and started a fresh one). What the connection
    // read or wrote before is not in that store: its change stamp moves on and its history counts as
    // undone, so that catch-up reads and saves start over.
    void followReplacedFile();
    void reopen();

    const std::filesystem::path m_file; // empty for a store in memory
    const Root m_root;
    const Access m_access;
    std::chrono::milliseconds m_busyTimeout;
    const std::uint64_t m_serial;
    std::uint64_t m_opening = 1;
    std::unique_ptr<Database> m_database;
};

// Runs one operation in a transaction of its own unless one is already open.
class OperationScope {
public:
    OperationScope(RegistryBackend& backend, bool write) : m_backend(backend), m_ok(backend.begin(write)) {}
    // An operation on a key opened at `opening` of the store's file fails once the connection has
    // followed another file, as if the key had been deleted.
    OperationScope(RegistryBackend& backend, bool write, std::uint64_t opening) : OperationScope(backend, write) {
        if (m_ok && backend.opening() != opening) {
            finish(false);
            m_ok = false;
        }
    }
    ~OperationScope() {
        if (m_ok && !m_done) {
            m_backend.abandon();
        }
    }
    OperationScope(const OperationScope&) = delete;
    OperationScope& operator=(const OperationScope&) = delete;

    bool ok() const { return m_ok; }
    // Ends the operation: commits when `succeeded`, rolls back otherwise; returns whether it landed.
    bool finish(bool succeeded) {
        m_done = true;
        if (!m_ok) {
            return false;
        }
        if (succeeded) {
            return m_backend.commit();
        }
        m_backend.abandon();
        return false;
    }

private:
    RegistryBackend& m_backend;
    bool m_ok;
    bool m_done = false;
};

} // namespace vexa::platform
