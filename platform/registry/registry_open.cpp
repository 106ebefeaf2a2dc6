// Opening a store: a file that SQLite would block on, or that holds no store, is kept aside and a fresh
// store started where the store may be written; a connection is configured and its statements prepared.

#include "platform/registry/registry_backend.h"
#include "platform/registry/registry_database.h"
#include "platform/registry/registry_privacy.h"
#include "platform/registry/registry_recovery.h"
#include "platform/registry/registry_schema.h"

#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace vexa::platform {

namespace {

using Database = RegistryBackend::Database;

// Each connection's page cache (SQLite's default size, 2 MB) is allocated once and kept. Another
// connection's commit empties the cache and a load then reads every page again; were the pages freed
// and allocated one by one, the C library would hand the memory back to the system and fault it in
// again on each load, which made that load several times slower.
constexpr int PAGE_CACHE_KIB = 2048;
// Where pages are allocated one by one, the C library keeps up to this much freed memory at the top of
// its heaps instead of handing it back at once.
constexpr int KEPT_FREE_BYTES = 64 << 20;

std::atomic<bool> pagesWhileBusy{false};

Opening configure(Database& database, Root root, Access access) {
    sqlite3* db = database.db;
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    if (Opening integrity = checkIntegrity(db); integrity.outcome != OpenOutcome::Ok) {
        return integrity;
    }
    if (belongsToAnotherProgram(db)) {
        return {OpenOutcome::Failed, "it is another program's SQLite database, not a registry store", SQLITE_ERROR};
    }
    if (access == Access::ReadWrite) {
        if (Opening writable = prepareForWriting(db, root); writable.outcome != OpenOutcome::Ok) {
            return writable;
        }
    }
    if (const int code = exec(db, "PRAGMA foreign_keys=ON"); code != SQLITE_OK) {
        return failedStep(db, code);
    }
    database.prepare(access);
    return {database.prepared ? OpenOutcome::Ok : OpenOutcome::Failed, database.problem};
}

// Process-wide settings that SQLite takes only before its first use; when something else in the
// process used SQLite first they are refused, which costs speed only.
void configureLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (pagesWhileBusy) {
            mallopt(M_TRIM_THRESHOLD, KEPT_FREE_BYTES);
        } else {
            sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -PAGE_CACHE_KIB);
        }
    });
}

Opening connect(std::unique_ptr<Database>& database, const std::filesystem::path& file, int flags, Root root,
                Access access) {
    configureLibrary();
    database = std::make_unique<Database>();
    // Taken before SQLite opens the file: should another be put in its place meanwhile, the connection
    // finds it replaced at its first transaction and follows it.
    database->identity = identify(file);
    const std::string name = file.empty() ? ":memory:" : file.string();
    // Each connection is used by one thread at a time, so SQLite's own mutexes are not needed.
    const int code = sqlite3_open_v2(name.c_str(), &database->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (!database->identity && !file.empty()) {
        database->identity = identify(file);
    }
    if (code != SQLITE_OK) {
        return database->db != nullptr ? failedStep(database->db, code)
                                       : Opening{OpenOutcome::Failed, "out of memory", code};
    }
    return configure(*database, root, access);
}

} // namespace

void allocateStorePagesWhileBusy() {
    pagesWhileBusy = true;
}

RegistryBackend::RegistryBackend(std::filesystem::path file, Root root, Access access)
    : m_file(std::move(file)), m_root(root), m_access(access), m_busyTimeout(BUSY_TIMEOUT_MS), m_serial(nextStamp()) {}

RegistryBackend::~RegistryBackend() = default;

std::unique_ptr<RegistryBackend> RegistryBackend::open(const std::filesystem::path& file, Root root, Access access) {
    std::unique_ptr<RegistryBackend> backend(new RegistryBackend(file, root, access));
    backend->openFile();
    return backend;
}

void RegistryBackend::openFile() {
    const std::filesystem::path& file = m_file;
    const bool writable = m_access == Access::ReadWrite;
    // The machine's store is read by every user; a user's is that user's alone.
    const bool secret = writable && m_root == Root::CurrentUser;
    if (secret) {
        if (const std::string problem = ensureStoreFolder(file.parent_path()); !problem.empty()) {
            std::fprintf(stderr, "vexa: the registry store %s cannot be opened: %s\n", file.c_str(), problem.c_str());
            m_database = std::make_unique<Database>();
            return;
        }
    } else if (writable) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    const StoreFile seen = inspectStoreFile(file);
    if (seen.kind == StoreFile::Kind::NotRegular) {
        // SQLite would wait forever on a FIFO, and every program with it.
        const std::string problem = "is " + seen.description + ", not a file";
        if (!writable) {
            std::fprintf(stderr, "vexa: the registry store %s %s; it is not used\n", file.c_str(), problem.c_str());
        }
        if (!writable || !keepAside(file, seen, problem)) {
            m_database = std::make_unique<Database>();
            return;
        }
    } else if (writable && seen.kind == StoreFile::Kind::NoDatabase) {
        // A file that is plainly no database goes aside before SQLite opens it, so that SQLite never
        // touches the journal files that lie beside it.
        keepAside(file, seen, "was not a usable database");
    }
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    const auto connectStore = [&] {
        if (secret) {
            protectStoreFiles(file);
        }
        return connect(m_database, file, flags, m_root, m_access);
    };
    Opening opening = connectStore();
    if (opening.outcome == OpenOutcome::Damaged && writable) {
        m_database.reset();
        keepAside(file, seen, "was not a usable database");
        opening = connectStore();
    }
    if (opening.outcome != OpenOutcome::Ok) {
        if (writable || seen.kind != StoreFile::Kind::Missing) {
            std::fprintf(stderr, "vexa: the registry store %s cannot be opened: %s\n", file.c_str(),
                         opening.problem.c_str());
        }
        m_database->prepared = false;
        m_database->fail(opening.code);
    }
}

std::unique_ptr<RegistryBackend> RegistryBackend::openInMemory() {
    std::unique_ptr<RegistryBackend> backend(new RegistryBackend({}, Root::CurrentUser, Access::ReadWrite));
    connect(backend->m_database, {}, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Root::CurrentUser, Access::ReadWrite);
    return backend;
}

void RegistryBackend::followReplacedFile() {
    const Database& d = *m_database;
    if (d.depth > 0 || !d.identity) {
        return;
    }
    // Nothing at the path is a moment of another process moving the file aside, before it starts the
    // fresh store: the connection stays until that is there.
    if (const auto now = identify(m_file); now && now != d.identity) {
        reopen();
    }
}

void RegistryBackend::reopen() {
    const std::uint64_t undone = m_database->undone + 1;
    // SQLite leaves the journal files at the path alone when it closes a file that was moved: they are
    // the new file's.
    m_database.reset();
    openFile();
    m_database->undone = undone;
    ++m_opening;
    setBusyTimeout(m_busyTimeout);
}

std::optional<std::filesystem::path> RegistryBackend::startAfresh() {
    const Database& d = *m_database;
    if (d.depth > 0 || !d.identity || m_access != Access::ReadWrite) {
        return std::nullopt;
    }
    const StoreFile seen{StoreFile::Kind::Database, {}, d.identity->device, d.identity->inode};
    auto kept = keepAside(m_file, seen, "is damaged");
    if (kept) {
        reopen();
    }
    return kept;
}

} // namespace vexa::platform
