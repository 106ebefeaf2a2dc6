#include "platform/registry/registry_backend.h"
#include "platform/registry/registry_recovery.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <numeric>

namespace vexa::platform {

namespace {

// A lock held by another process is waited for this long before an operation gives up.
constexpr int BUSY_TIMEOUT_MS = 10000;

// Values are stored clustered by key and name, so that reading a key's values is one sequential pass.
// The largest pages keep a button record (1592 bytes) whole on its page with 40 neighbours, and a load
// after another program's save reads the 5.5 MB of settings again in 90 reads rather than 350.
constexpr int PAGE_SIZE = 65536;
constexpr const char* PAGE_SIZE_PRAGMA = "PRAGMA page_size=65536";
// The WAL is copied back into the database, with a sync of both, once it holds this many pages (16 MB,
// about three saves of every value).
constexpr const char* CHECKPOINT_PRAGMA = "PRAGMA wal_autocheckpoint=256";
// Each connection's page cache (SQLite's default size, 2 MB) is allocated once and kept. Another
// connection's commit empties the cache and a load then reads every page again; were the pages freed
// and allocated one by one, the C library would hand the memory back to the system and fault it in
// again on each load, which made that load several times slower.
constexpr int PAGE_CACHE_KIB = 2048;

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

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) == SQLITE_OK;
        if (!m_ok) {
            m_error = sqlite3_errmsg(db);
        }
    }
    ~Statement() { sqlite3_finalize(m_statement); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }
    sqlite3_stmt* get() const { return m_statement; }

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_ok = false;
    std::string m_error;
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

// Stamps are unique within the process, so that no two connections ever hand out the same one.
std::uint64_t nextStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

// One readMany: the reads in name order, each with whether the next one asks for the same value, and
// where the next row's reads probably begin, since rows come in name order too.
class BatchRead {
public:
    // Each read is `unread` until its value comes.
    BatchRead(std::span<ValueRead> reads, ReadStatus unread)
        : m_reads(reads), m_order(reads.size()), m_sameAsNext(reads.size(), 0) {
        std::iota(m_order.begin(), m_order.end(), std::size_t{0});
        if (!markSameNames()) {
            std::stable_sort(m_order.begin(), m_order.end(),
                             [this](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
            markSameNames();
        }
        for (ValueRead& read : m_reads) {
            read.result = {unread, 0, 0};
        }
    }

    void take(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
        if (!seek(name)) {
            return;
        }
        prefetchAhead();
        for (bool more = true; more; ++m_next) {
            ValueRead& read = m_reads[m_order[m_next]];
            more = m_sameAsNext[m_next] != 0;
            if (data.size() > read.buffer.size()) {
                read.result = {ReadStatus::TooLong, type, data.size()};
                continue;
            }
            // A buffer mostly holds these bytes already, from the caller's last read: comparing only
            // reads it, where writing would also write 5 MB back to memory on a full settings load.
            if (!std::equal(data.begin(), data.end(), read.buffer.begin())) {
                std::copy(data.begin(), data.end(), read.buffer.begin());
            }
            read.result = {ReadStatus::Ok, type, data.size()};
        }
    }

    void fail() {
        for (ValueRead& read : m_reads) {
            read.result = {ReadStatus::Failed, 0, 0};
        }
    }

private:
    int compare(std::size_t a, std::size_t b) const { return compareIgnoreAsciiCase(m_reads[a].name, m_reads[b].name); }

    // Marks the reads that ask for the same value as the next one; returns whether `m_order` is in name
    // order. Both in one pass, since the callers mostly give their reads in name order already.
    bool markSameNames() {
        bool sorted = true;
        for (std::size_t i = 0; i + 1 < m_order.size(); ++i) {
            const int comparison = compare(m_order[i], m_order[i + 1]);
            sorted = sorted && comparison <= 0;
            m_sameAsNext[i] = comparison == 0;
        }
        return sorted;
    }

    // Rows come in name order, so the buffer of the read a few rows ahead is known: fetching it into the
    // cache now lets the memory work while SQLite parses the rows in between. Only the start of a large
    // buffer is fetched, which is all a settings field has.
    void prefetchAhead() const {
        constexpr std::size_t DISTANCE = 2;
        constexpr std::size_t CACHE_LINE = 64;
        constexpr std::size_t MOST = 4096;
        if (m_next + DISTANCE >= m_order.size()) {
            return;
        }
        const std::span<std::uint8_t> buffer = m_reads[m_order[m_next + DISTANCE]].buffer;
        for (std::size_t offset = 0; offset < std::min(buffer.size(), MOST); offset += CACHE_LINE) {
            __builtin_prefetch(buffer.data() + offset);
        }
    }

    // Moves to the first read of `name`; returns whether there is one.
    bool seek(std::string_view name) {
        // Names are mostly asked for as they were written, and bytewise equality is much cheaper.
        const auto asks = [&](std::size_t index) {
            return m_reads[index].name == name || equalsIgnoreAsciiCase(m_reads[index].name, name);
        };
        if (m_next < m_order.size() && asks(m_order[m_next])) {
            return true;
        }
        const auto comesBefore = [&](std::size_t index) {
            return compareIgnoreAsciiCase(m_reads[index].name, name) < 0;
        };
        m_next = static_cast<std::size_t>(std::partition_point(m_order.begin(), m_order.end(), comesBefore) -
                                          m_order.begin());
        return m_next < m_order.size() && asks(m_order[m_next]);
    }

    std::span<ValueRead> m_reads;
    std::vector<std::size_t> m_order;
    std::vector<char> m_sameAsNext;
    std::size_t m_next = 0;
};

// The rows of a key's scan go straight from SQLite's page into the readers' buffers, through a function
// the scan calls for each row. Stepping through the rows one by one and fetching their columns, with
// the copy SQLite makes of every value it hands out as a result, cost a tenth of a whole load more.
void takeValue(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* batch = *static_cast<BatchRead**>(sqlite3_user_data(context));
    if (batch == nullptr) {
        return;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const std::string_view nameView(name != nullptr ? name : "",
                                    static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    const auto type = static_cast<std::uint32_t>(sqlite3_value_int64(arguments[1]));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_value_blob(arguments[2]));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[2]));
    batch->take(nameView, type,
                data != nullptr ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>());
}

enum class OpenOutcome { Ok, Damaged, Failed };

// How an attempt to open a store went, and in words what was wrong when it failed.
struct Opening {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string problem;
    int code = SQLITE_OK; // of the step that failed
};

bool isDamage(int code) {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// The outcome of a step that failed with `code`, in SQLite's words, which must be taken before the next
// call on the connection replaces them.
Opening failedStep(sqlite3* db, int code) {
    return {isDamage(code & 0xFF) ? OpenOutcome::Damaged : OpenOutcome::Failed, sqlite3_errmsg(db), code};
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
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

// A store has both tables, or no table at all while it is new. A database with other tables is another
// program's: it is neither given our tables nor rebuilt.
bool belongsToAnotherProgram(sqlite3* db) {
    return queryText(db, "SELECT count(*) > 0 AND ifnull(sum(name IN ('keys', 'key_values')), 0) < 2 "
                         "FROM sqlite_schema WHERE type = 'table'") == "1";
}

} // namespace

struct RegistryBackend::Database {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> begin, beginImmediate, commit, rollback, dataVersion;
    std::unique_ptr<Statement> selectKey, insertKey, deleteKey, listSubkeys;
    std::unique_ptr<Statement> selectValue, listValues, scanValues, deleteValue;
    // Those that use the store's history
    std::unique_ptr<Statement> readHistory, advanceGeneration, markRemoval, scanWritten, upsertValue;
    bool prepared = false;
    bool hasHistory = false;
    std::string problem; // why the statements could not be prepared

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
    const std::uint64_t serial = nextStamp();

    void changed() { stamp = nextStamp(); }

    // Notes a change that the open write transaction is about to make: the stamp moves on, the first
    // change gives the transaction its generation, and a removal is marked as the newest. A change after
    // the history was read takes the next generation, so that what was read then can still catch up with
    // it. False when that cannot be noted, and the change must not be made.
    bool noteChange(bool removal) {
        changed();
        if (!hasHistory) {
            return false;
        }
        if (writeGeneration == 0 || historyRead) {
            historyRead = false;
            Use use(*advanceGeneration);
            if (use.step() != SQLITE_ROW) {
                return false;
            }
            writeGeneration = use.integer(0);
        }
        return !removal || Use(*markRemoval).run();
    }

    // The open transaction was rolled back: its generation, if it took one, is free again, and what this
    // connection read under it may never have been.
    void undo() {
        if (writeGeneration != 0) {
            ++undone;
            writeGeneration = 0;
        }
    }

    ~Database() {
        for (auto* statement : statements()) {
            statement->reset();
        }
        for (auto* statement : historyStatements()) {
            statement->reset();
        }
        sqlite3_close_v2(db);
    }

    void prepare(Access access) {
        // SQLITE_DIRECTONLY: only our own statements may call it, never a view or trigger in the file.
        prepared = sqlite3_create_function_v2(db, "vexa_take_value", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, &batch,
                                              takeValue, nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!prepared) {
            problem = sqlite3_errmsg(db);
        }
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
        listValues = make("SELECT name, type, data FROM key_values WHERE key = ?1 ORDER BY seq");
        // The primary key's order: no sorting, one pass over the key's pages.
        scanValues = make("SELECT count(vexa_take_value(name, type, data)) FROM key_values WHERE key = ?1");
        deleteValue = make("DELETE FROM key_values WHERE key = ?1 AND name = ?2");
        readHistory = make("SELECT generation, last_removal FROM store_history WHERE id = 0");
        advanceGeneration = make("UPDATE store_history SET generation = generation + 1 WHERE id = 0 "
                                 "RETURNING generation");
        markRemoval = make("UPDATE store_history SET last_removal = generation WHERE id = 0");
        scanWritten = make("SELECT count(vexa_take_value(name, type, data)) FROM key_values "
                           "WHERE key = ?1 AND generation > ?2");
        upsertValue = make("INSERT INTO key_values(key, name, seq, type, data, generation) VALUES(?1, ?2, "
                           "(SELECT ifnull(max(seq), 0) + 1 FROM key_values WHERE key = ?1), ?3, ?4, ?5) "
                           "ON CONFLICT(key, name) DO UPDATE SET type = excluded.type, data = excluded.data, "
                           "generation = excluded.generation");
        for (auto* statement : statements()) {
            if (prepared && !(*statement)->ok()) {
                prepared = false;
                problem = (*statement)->error();
            }
        }
        const auto statementOk = [](auto* statement) { return (*statement)->ok(); };
        const auto history = historyStatements();
        hasHistory = std::all_of(history.begin(), history.end(), statementOk);
        // A writable store has just been given its history; a read-only one that earlier builds made
        // lacks it, and is read as before.
        if (prepared && !hasHistory && access == Access::ReadWrite) {
            prepared = false;
            problem = "the store has no history";
        }
    }

    // Moves the stamp on when another connection has committed since this one last looked.
    bool checkVersion() {
        Use use(*dataVersion);
        if (use.step() != SQLITE_ROW) {
            return false;
        }
        const std::int64_t version = use.integer(0);
        if (version != seenVersion) {
            changed();
            seenVersion = version;
        }
        return true;
    }
};

namespace {

using Database = RegistryBackend::Database;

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
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, -PAGE_CACHE_KIB); });
}

Opening connect(std::unique_ptr<Database>& database, const std::string& name, int flags, Root root, Access access) {
    configureLibrary();
    database = std::make_unique<Database>();
    // Each connection is used by one thread at a time, so SQLite's own mutexes are not needed.
    const int code = sqlite3_open_v2(name.c_str(), &database->db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        return database->db != nullptr ? failedStep(database->db, code)
                                       : Opening{OpenOutcome::Failed, "out of memory", code};
    }
    return configure(*database, root, access);
}

} // namespace

RegistryBackend::RegistryBackend(std::unique_ptr<Database> database) : m_database(std::move(database)) {}

RegistryBackend::~RegistryBackend() = default;

std::unique_ptr<RegistryBackend> RegistryBackend::open(const std::filesystem::path& file, Root root, Access access) {
    const bool writable = access == Access::ReadWrite;
    if (writable) {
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
            return std::unique_ptr<RegistryBackend>(new RegistryBackend(std::make_unique<Database>()));
        }
    } else if (writable && seen.kind == StoreFile::Kind::NoDatabase) {
        // A file that is plainly no database goes aside before SQLite opens it, so that SQLite never
        // touches the journal files that lie beside it.
        keepAside(file, seen, "was not a usable database");
    }
    const int flags = writable ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    std::unique_ptr<Database> database;
    Opening opening = connect(database, file.string(), flags, root, access);
    if (opening.outcome == OpenOutcome::Damaged && writable) {
        database.reset();
        keepAside(file, seen, "was not a usable database");
        opening = connect(database, file.string(), flags, root, access);
    }
    if (opening.outcome != OpenOutcome::Ok) {
        if (writable || seen.kind != StoreFile::Kind::Missing) {
            std::fprintf(stderr, "vexa: the registry store %s cannot be opened: %s\n", file.c_str(),
                         opening.problem.c_str());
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

std::uint64_t RegistryBackend::changeStamp() const {
    return m_database->stamp;
}

std::uint64_t RegistryBackend::serial() const {
    return m_database->serial;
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
    if (d.doomed || !Use(*d.commit).run()) {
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
    if (sqlite3_db_cacheflush(d.db) != SQLITE_OK) {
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
    if (!use.run()) {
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
    return use.run();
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
