#pragma once

// The registry: a tree of keys under a root, each key holding named values of a type number and raw
// bytes. Key and value names are compared without regard to ASCII case ("profile0" opens "Profile0");
// other characters are compared exactly. Paths separate key names with a backslash, as the programs
// write them ("Software\Ravezidurir\Setting").
//
// One Registry is one root (current user, local machine), stored in its own SQLite database. Every
// operation outside a Transaction runs in a transaction of its own; inside one, all of them see one
// snapshot of the store and a write transaction lands as a whole or not at all.

#include "platform/runtime/private_folder.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::platform {

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Key and value names, and the root names of a key path, compare without regard to ASCII case.
constexpr bool equalsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

// The order of names in the store: bytes compared unsigned with A-Z folded, a name before the longer
// ones it begins. Negative, zero or positive as `a` comes before, with or after `b`.
constexpr int compareIgnoreAsciiCase(std::string_view a, std::string_view b) {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] == b[i]) {
            continue;
        }
        const auto x = static_cast<unsigned char>(asciiLower(a[i]));
        const auto y = static_cast<unsigned char>(asciiLower(b[i]));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Value types, with the platform's numbers.
inline constexpr std::uint32_t REG_SZ = 1; // UTF-16LE text with its terminating zero unit
inline constexpr std::uint32_t REG_BINARY = 3;
inline constexpr std::uint32_t REG_DWORD = 4; // 32-bit little-endian integer

enum class Root { CurrentUser, LocalMachine };
enum class Access { ReadOnly, ReadWrite };
enum class OpenMode { Existing, Create };

enum class ReadStatus {
    Ok,        // the whole value is in the leading bytes of the buffer
    Missing,   // no such value (or key)
    TooLong,   // the value is longer than the buffer; nothing was copied
    Failed,    // the store could not be read
    Unchanged, // not written since the generation a catch-up read asked about; nothing was copied
};

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    std::uint32_t type = 0;
    std::size_t size = 0; // the stored size, also when TooLong
};

// One value of a batch read: its name, the buffer it is read into, and how the read went.
struct ValueRead {
    std::string_view name;
    std::span<std::uint8_t> buffer;
    ReadResult result;
};

// How far a store's history has come, as one connection sees it. Every transaction that changes the
// store moves `generation` on and marks each value it writes with it; `lastRemoval` is the generation of
// the last one that deleted a value or a key. So a reader that read every value of interest catches up
// with the store by reading only the values written since, as long as nothing it read has gone since.
struct StoreHistory {
    std::uint64_t generation = 0;
    std::uint64_t lastRemoval = 0;
    // Write transactions of the connection that changed the store and were then rolled back, and files
    // the connection followed when another was put in place of its own: what the connection read before
    // may not be in the store, and generations may be given out again.
    std::uint64_t undone = 0;

    // Whether what was read when the history stood at `earlier` comes up to this by reading the values
    // written after earlier.generation.
    bool catchesUpFrom(const StoreHistory& earlier) const {
        return undone == earlier.undone && generation >= earlier.generation && lastRemoval <= earlier.generation;
    }
};

// Why the connection's last write failed, in the terms a user can act on.
enum class StoreProblem {
    None,
    Locked,   // another connection holds the store's write lock
    Full,     // the disk, or the size a file may have, is full
    ReadOnly, // the file or its folder may not be written
    Damaged,  // the file is not a whole store
    Other,
};

struct RegistryValue {
    std::string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

class Registry;
class RegistryBackend;

// An open key. It stays usable as long as its Registry lives; when another process deletes the key, or
// puts another file in place of the store's, its operations fail or read as missing.
class RegistryKey {
public:
    // Copies the value into the leading bytes of `buffer` when it fits; leaves `buffer` alone otherwise.
    ReadResult readValue(std::string_view name, std::span<std::uint8_t> buffer) const;
    // Reads each value as readValue does, all in one pass over the key; much faster for many values,
    // fastest when `reads` come in name order (compareIgnoreAsciiCase).
    void readValues(std::span<ValueRead> reads) const;
    // Reads as readValues does, but only the values written after `generation` (see StoreHistory); the
    // other reads are Unchanged and their buffers are left alone.
    void readValuesWrittenAfter(std::span<ValueRead> reads, std::uint64_t generation) const;
    std::optional<RegistryValue> value(std::string_view name) const;
    // The direct sub-key `name`, opened from this key: walking a deep tree this way costs one step per key
    // where opening each key's path from the root costs one per level.
    std::optional<RegistryKey> subkey(std::string_view name) const;
    // Values in the order they were first written, and the names of the direct sub-keys in name order.
    std::vector<RegistryValue> values() const;
    std::vector<std::string> subkeys() const;

    bool writeValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
    bool deleteValue(std::string_view name);

    const std::string& path() const { return m_path; }

private:
    friend class Registry;
    RegistryKey(RegistryBackend& backend, std::uint64_t opening, std::int64_t id, std::string path)
        : m_backend(&backend), m_opening(opening), m_id(id), m_path(std::move(path)) {}

    RegistryBackend* m_backend;
    std::uint64_t m_opening; // of the store's file, where the id names this key
    std::int64_t m_id;
    std::string m_path;
};

class Registry {
public:
    // Opens the store of `root` in `file`, creating it (and its folder) when writable and missing. A file
    // that is not a database, or anything but a regular file, is kept aside under a new name and a fresh
    // store is started (a read-only store leaves it alone); a store that cannot be opened at all behaves as
    // an empty one whose writes fail. Either is said in one line on standard error. When another file is
    // put at `file` later, the connection opens that one at its next transaction, the same way.
    static std::unique_ptr<Registry> open(const std::filesystem::path& file, Root root, Access access);
    // A store that lives in memory only, for tests.
    static std::unique_ptr<Registry> openInMemory();

    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    bool isOpen() const;

    // Keeps the store's file aside as damaged, as open() does, and starts a fresh store in its place;
    // outside a transaction only. Other connections to the file, in this process or another, follow to
    // the fresh store at their next transaction. Returns where the damaged file is kept (an empty path
    // when another program kept it already and it is not found beside the store), or nothing when it
    // could not be moved and the connection stays on it.
    std::optional<std::filesystem::path> startAfresh();

    // Why the last write transaction, commit or write failed (a store that could not be opened: why
    // not); None after a write transaction began.
    StoreProblem lastProblem() const;
    // How long a lock held by another connection is waited for before an operation gives up (10 s
    // unless set).
    void setBusyTimeout(std::chrono::milliseconds wait);

    // A number that stays the same only while the store stays the same: it moves on when another
    // connection has committed (seen when a transaction begins), when this one changes anything and
    // when a write transaction is rolled back. No two Registry objects of a process ever share a number,
    // and it is never 0. So an equal number proves that what was read or written under the first one
    // still describes the store.
    std::uint64_t changeStamp() const;
    // A number unique to this Registry object within the process, never 0: what a reader keeps of one
    // connection's reads is matched with that connection again by it.
    std::uint64_t serial() const;
    // Where the store's history stands, as seen by the current transaction (or a transaction of its own).
    // Nothing for a store that keeps no history: one that earlier builds made and that is opened
    // read-only, or one that cannot be read.
    std::optional<StoreHistory> history() const;
    // Frees the pages the connection keeps cached from its last transaction; outside a transaction only.
    void releaseCachedPages();

    // An empty path is the root itself. Create makes every missing key along the path.
    std::optional<RegistryKey> openKey(std::string_view path, OpenMode mode = OpenMode::Existing);
    // Deletes the key with all its sub-keys and values.
    bool deleteKey(std::string_view path);

    // A transaction ends with commit(); one that is destroyed uncommitted is rolled back. A transaction
    // begun inside another one joins it. A read transaction sees one snapshot until it ends.
    class Transaction {
    public:
        Transaction(Transaction&& other) noexcept;
        Transaction& operator=(Transaction&&) = delete;
        ~Transaction();
        // Writes what the transaction changed to the store's files without committing it, so that a full
        // disk or a failing file shows while the transaction can still be rolled back. What remains for
        // commit() is to mark it done. False when that failed; the transaction can then only roll back.
        bool writeOut();
        bool commit();
        bool active() const { return m_backend != nullptr; }

    private:
        friend class Registry;
        explicit Transaction(RegistryBackend* backend) : m_backend(backend) {}
        RegistryBackend* m_backend;
    };
    Transaction beginRead();
    Transaction beginWrite();

private:
    explicit Registry(std::unique_ptr<RegistryBackend> backend);
    std::unique_ptr<RegistryBackend> m_backend;
};

// Where the stores live: $XDG_CONFIG_HOME/vexa/registry.sqlite3 (or ~/.config/vexa/...) for the current
// user, $VEXA_MACHINE_REGISTRY or /etc/vexa/registry.sqlite3 for the machine.
std::filesystem::path userRegistryPath();
std::filesystem::path machineRegistryPath();

// The folder of the user's store, made private to this user (with the folders above it that are
// missing), or why it cannot be used: it, or the folder it lies in, belongs to another user. Programs
// that use the user's store check it at their start and end when it cannot be had.
PrivateFolder userRegistryFolder();

// Makes the page caches of the stores this process opens from now on hold memory only while they are
// read or written, for a program that spends most of its life idle (Lookout): a page is allocated when
// it is first cached, and what the caches free stays with the C library, so that a load that reads every
// page again is not slowed by the system faulting that memory in anew. releaseIdleMemory() hands it all
// back. Otherwise each connection's page cache is allocated once in bulk and kept. Takes effect only
// when called before the process opens its first store.
void allocateStorePagesWhileBusy();
// Frees the pages the process-wide stores keep cached and hands the memory the C library keeps for
// reuse back to the system. The next load or save faults in its page cache again.
void releaseIdleMemory();

// The process-wide stores, opened at first use: the user's read-write, the machine's read-only.
Registry& userRegistry();
Registry& machineRegistry();

} // namespace vexa::platform
