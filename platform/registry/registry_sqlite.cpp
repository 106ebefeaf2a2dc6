#include "platform/registry/registry_backend.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace vexa::platform {

namespace {

// A lock held by another process is waited for this long before an operation gives up.
constexpr int BUSY_TIMEOUT_MS = 10000;

// Large pages keep a button record (1592 bytes) and its neighbours on one page, so a whole save writes
// few pages and a load reads them in long runs.
constexpr const char* PAGE_SIZE_PRAGMA = "PRAGMA page_size=16384";

constexpr const char* SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS keys(
    id INTEGER PRIMARY KEY,
    parent INTEGER NOT NULL REFERENCES keys(id),
    name TEXT NOT NULL COLLATE NOCASE,
    UNIQUE(parent, name));
CREATE TABLE IF NOT EXISTS key_values(
    id INTEGER PRIMARY KEY,
    key INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    type INTEGER NOT NULL,
    data BLOB NOT NULL,
    UNIQUE(key, name));
INSERT OR IGNORE INTO keys(id, parent, name) VALUES(0, 0, '');
)sql";

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_ok; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_ok = false;
};

// One use of a prepared statement: bind, step, and reset when the use ends so that it holds no lock.
class Use {
public:
    explicit Use(const Statement& statement) : m_statement(statement.get()) {}
    ~Use() {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

    Use& bind(int index, std::int64_t value) {
        sqlite3_bind_int64(m_statement, index, value);
        return *this;
    }
    Use& bind(int index, std::string_view text) {
        sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        return *this;
    }
    Use& bind(int index, std::span<const std::uint8_t> bytes) {
        // A zero-length blob must still be a blob, not NULL.
        static const std::uint8_t empty = 0;
        sqlite3_bind_blob(m_statement, index, bytes.empty() ? &empty : bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_STATIC);
        return *this;
    }
    int step() { return sqlite3_step(m_statement); }
    bool run() { return step() == SQLITE_DONE; }

    std::int64_t integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::string text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                               : std::string();
    }
    std::span<const std::uint8_t> blob(int column) const {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
        return data != nullptr ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>();
    }

private:
    sqlite3_stmt* m_statement;
};

struct CachedValue {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

enum class OpenOutcome { Ok, Damaged, Failed };

bool isDamage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

OpenOutcome checkIntegrity(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    int code = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
    if (code == SQLITE_OK) {
        code = sqlite3_step(statement);
    }
    OpenOutcome outcome = OpenOutcome::Ok;
    if (code == SQLITE_ROW) {
        const auto* result = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        outcome = result != nullptr && std::strcmp(result, "ok") == 0 ? OpenOutcome::Ok : OpenOutcome::Damaged;
    } else {
        outcome = isDamage(sqlite3_extended_errcode(db) & 0xFF) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    sqlite3_finalize(statement);
    return outcome;
}

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool exists = false;
};

FileIdentity identityOf(const std::filesystem::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return {};
    }
    return {status.st_dev, status.st_ino, true};
}

// An empty or missing file becomes a fresh store; anything else must start with SQLite's header.
bool mayBeDatabase(const std::filesystem::path& file) {
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        return true;
    }
    static constexpr char HEADER[] = "SQLite format 3"; // with its terminating zero: 16 bytes
    char start[sizeof HEADER] = {};
    const std::size_t count = std::fread(start, 1, sizeof start, stream);
    std::fclose(stream);
    return count == 0 || (count == sizeof start && std::memcmp(start, HEADER, sizeof HEADER) == 0);
}

// Moves a damaged store (and the journal files that belong to it) to an unused name beside it, unless
// another process already did and started a fresh store there.
void keepAside(const std::filesystem::path& file, const FileIdentity& opened) {
    const FileIdentity current = identityOf(file);
    if (!current.exists || current.device != opened.device || current.inode != opened.inode) {
        return;
    }
    std::filesystem::path target = file.string() + ".damaged-" + timeStamp();
    for (int attempt = 1; std::filesystem::exists(target); ++attempt) {
        target = file.string() + ".damaged-" + timeStamp() + "-" + std::to_string(attempt);
    }
    std::error_code error;
    std::filesystem::rename(file, target, error);
    if (error) {
        std::fprintf(stderr, "vexa: the registry store %s is damaged and could not be moved aside: %s\n", file.c_str(),
                     error.message().c_str());
        return;
    }
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::error_code ignored;
        std::filesystem::rename(file.string() + suffix, target.string() + suffix, ignored);
    }
    std::fprintf(stderr,
                 "vexa: the registry store %s was not a usable database; it was kept as %s and a fresh store "
                 "was started\n",
                 file.c_str(), target.c_str());
}

} // namespace

struct RegistryBackend::Database {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> begin, beginImmediate, commit, rollback, dataVersion;
    std::unique_ptr<Statement> selectKey, insertKey, deleteKey, listSubkeys;
    std::unique_ptr<Statement> selectValue, listValues, upsertValue, deleteValue;
    bool prepared = false;

    int depth = 0;
    bool doomed = false;
    std::int64_t seenVersion = -1;
    // What this connection knows the store holds, by (key id, folded value name). Valid only while no
    // other connection has committed, which PRAGMA data_version tells at the start of every transaction;
    // a write whose bytes equal the stored ones is then skipped.
    std::unordered_map<std::string, CachedValue> cache;
    std::string cacheKey;

    ~Database() {
        for (auto* statement : {&begin, &beginImmediate, &commit, &rollback, &dataVersion, &selectKey, &insertKey,
                                &deleteKey, &listSubkeys, &selectValue, &listValues, &upsertValue, &deleteValue}) {
            statement->reset();
        }
        sqlite3_close_v2(db);
    }

    void prepare() {
        auto make = [this](const char* sql) { return std::make_unique<Statement>(db, sql); };
        begin = make("BEGIN");
        beginImmediate = make("BEGIN IMMEDIATE");
        commit = make("COMMIT");
        rollback = make("ROLLBACK");
        dataVersion = make("PRAGMA data_version");
        selectKey = make("SELECT id FROM keys WHERE parent = ?1 AND name = ?2 AND id <> 0");
        insertKey = make("INSERT INTO keys(parent, name) VALUES(?1, ?2)");
        deleteKey = make("DELETE FROM keys WHERE id IN (WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                         "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id WHERE keys.id <> 0) "
                         "SELECT id FROM tree)");
        listSubkeys = make("SELECT name FROM keys WHERE parent = ?1 AND id <> 0 ORDER BY name");
        selectValue = make("SELECT name, type, data FROM key_values WHERE key = ?1 AND name = ?2");
        listValues = make("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY id");
        upsertValue = make("INSERT INTO key_values(key, name, type, data) VALUES(?1, ?2, ?3, ?4) "
                           "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
        deleteValue = make("DELETE FROM key_values WHERE key = ?1 AND name = ?2");
        prepared = true;
        for (auto* statement : {&begin, &beginImmediate, &commit, &rollback, &dataVersion, &selectKey, &insertKey,
                                &deleteKey, &listSubkeys, &selectValue, &listValues, &upsertValue, &deleteValue}) {
            prepared = prepared && (*statement)->ok();
        }
    }

    const std::string& keyFor(std::int64_t key, std::string_view name) {
        cacheKey.assign(reinterpret_cast<const char*>(&key), sizeof key);
        for (char c : name) {
            cacheKey.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
        return cacheKey;
    }

    void remember(std::int64_t key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
        CachedValue& entry = cache[keyFor(key, name)];
        entry.type = type;
        entry.data.assign(data.begin(), data.end());
    }

    bool knows(std::int64_t key, std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
        const auto found = cache.find(keyFor(key, name));
        return found != cache.end() && found->second.type == type &&
               std::equal(data.begin(), data.end(), found->second.data.begin(), found->second.data.end());
    }

    void forget(std::int64_t key, std::string_view name) { cache.erase(keyFor(key, name)); }

    bool validateCache() {
        Use use(*dataVersion);
        if (use.step() != SQLITE_ROW) {
            return false;
        }
        const std::int64_t version = use.integer(0);
        if (version != seenVersion) {
            cache.clear();
            seenVersion = version;
        }
        return true;
    }
};

namespace {

using Database = RegistryBackend::Database;

OpenOutcome configure(Database& database, Root root, Access access) {
    sqlite3* db = database.db;
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    const OpenOutcome integrity = checkIntegrity(db);
    if (integrity != OpenOutcome::Ok) {
        return integrity;
    }
    if (access == Access::ReadWrite) {
        // The current user's store is loaded and saved by two programs at once: WAL lets a load read its
        // snapshot while a save writes. The machine store is read by programs that cannot write its
        // folder, which WAL would need for its shared-memory file, so it keeps a rollback journal.
        const char* journal = root == Root::CurrentUser ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE";
        // FULL makes every committed save durable, also across a power cut.
        if (exec(db, PAGE_SIZE_PRAGMA) != SQLITE_OK || exec(db, journal) != SQLITE_OK ||
            exec(db, "PRAGMA synchronous=FULL") != SQLITE_OK || exec(db, SCHEMA) != SQLITE_OK) {
            return isDamage(sqlite3_errcode(db)) ? OpenOutcome::Damaged : OpenOutcome::Failed;
        }
    }
    if (exec(db, "PRAGMA foreign_keys=ON") != SQLITE_OK) {
        return OpenOutcome::Failed;
    }
    database.prepare();
    return database.prepared ? OpenOutcome::Ok : OpenOutcome::Failed;
}

OpenOutcome connect(std::unique_ptr<Database>& database, const std::string& name, int flags, Root root, Access access) {
    database = std::make_unique<Database>();
    // Each connection is used by one thread at a time, so SQLite's own mutexes are not needed.
    const int code = sqlite3_open_v2(name.c_str(), &database->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        return isDamage(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    return configure(*database, root, access);
}

} // namespace

RegistryBackend::RegistryBackend(std::unique_ptr<Database> database) : m_database(std::move(database)) {}

RegistryBackend::~RegistryBackend() = default;

std::unique_ptr<RegistryBackend> RegistryBackend::open(const std::filesystem::path& file, Root root, Access access) {
    const int flags = access == Access::ReadWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    if (access == Access::ReadWrite) {
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    const FileIdentity opened = identityOf(file);
    // A file that is plainly no database goes aside before SQLite opens it, so that SQLite never
    // touches the journal files that lie beside it.
    if (access == Access::ReadWrite && !mayBeDatabase(file)) {
        keepAside(file, opened);
    }
    std::unique_ptr<Database> database;
    OpenOutcome outcome = connect(database, file.string(), flags, root, access);
    if (outcome == OpenOutcome::Damaged && access == Access::ReadWrite) {
        database.reset();
        keepAside(file, opened);
        outcome = connect(database, file.string(), flags, root, access);
    }
    if (outcome != OpenOutcome::Ok) {
        if (access == Access::ReadWrite || opened.exists) {
            std::fprintf(stderr, "vexa: the registry store %s cannot be opened: %s\n", file.c_str(),
                         database->db != nullptr ? sqlite3_errmsg(database->db) : "out of memory");
        }
        database->prepared = false;
    }
    return std::unique_ptr<RegistryBackend>(new RegistryBackend(std::move(database)));
}

std::unique_ptr<RegistryBackend> RegistryBackend::openInMemory() {
    std::unique_ptr<Database> database;
    connect(database, ":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, Root::CurrentUser, Access::ReadWrite);
    return std::unique_ptr<RegistryBackend>(new RegistryBackend(std::move(database)));
}

bool RegistryBackend::isOpen() const {
    return m_database->prepared;
}

bool RegistryBackend::begin(bool write) {
    Database& d = *m_database;
    if (!d.prepared) {
        return false;
    }
    if (d.depth > 0) {
        ++d.depth;
        return true;
    }
    if (!Use(write ? *d.beginImmediate : *d.begin).run()) {
        return false;
    }
    d.depth = 1;
    d.doomed = false;
    if (!d.validateCache()) {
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
    if (d.doomed || !Use(*d.commit).run()) {
        Use(*d.rollback).run();
        d.cache.clear();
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
    d.cache.clear();
    d.depth = 0;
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
    Use use(*d.insertKey);
    use.bind(1, parent).bind(2, name);
    if (!use.run()) {
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(d.db);
}

bool RegistryBackend::deleteKey(std::int64_t id) {
    Database& d = *m_database;
    Use use(*d.deleteKey);
    use.bind(1, id);
    const bool deleted = use.run() && sqlite3_changes(d.db) > 0;
    // The values of the whole subtree are gone, and their key ids may be handed out again: dropping the
    // cache is simpler than finding them.
    d.cache.clear();
    return deleted;
}

ReadResult RegistryBackend::read(std::int64_t key, std::string_view name, std::span<std::uint8_t> buffer) {
    Database& d = *m_database;
    Use use(*d.selectValue);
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
    d.remember(key, name, type, data);
    return {ReadStatus::Ok, type, data.size()};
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
    if (d.knows(key, name, type, data)) {
        return true;
    }
    Use use(*d.upsertValue);
    use.bind(1, key).bind(2, name).bind(3, static_cast<std::int64_t>(type)).bind(4, data);
    if (!use.run()) {
        return false;
    }
    d.remember(key, name, type, data);
    return true;
}

bool RegistryBackend::erase(std::int64_t key, std::string_view name) {
    Database& d = *m_database;
    Use use(*d.deleteValue);
    use.bind(1, key).bind(2, name);
    d.forget(key, name);
    return use.run() && sqlite3_changes(d.db) > 0;
}

} // namespace vexa::platform
