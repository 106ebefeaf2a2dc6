/*
 * Prepares a connection's SQL statements and keeps the marks that show whether the store has
 * changed. A noted change moves the connection's stamp on and, where the store has a history,
 * gives the write transaction a generation for the values it writes. prepare() has to run before
 * the methods that step a statement, and noteChange() belongs inside an open write transaction, so
 * that its updates roll back together with the change.
 */
#include "platform/registry/registry_database.h"

#include "platform/registry/registry_batch_read.h"

#include <algorithm>
#include <atomic>

namespace vexa::platform {

std::uint64_t nextStamp() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

bool RegistryBackend::Database::noteChange(bool removal) {
    changed();
    if (!hasHistory) {
        return false;
    }
    // One generation serves the transaction: from a stored 7, the first change gets 8 and later
    // ones share it. Once the history has been read in between, the next change takes 9, so that a
    // scan for values written after 8 finds it.
    if (writeGeneration == 0 || historyRead) {
        historyRead = false;
        Use use(*advanceGeneration);
        if (const int code = use.step(); code != SQLITE_ROW) {
            fail(code);
            return false;
        }
        writeGeneration = use.integer(0);
    }
    // Runs after the generation has advanced, because the statement copies the current generation
    // into last_removal.
    return !removal || Use(*markRemoval).run();
}

void RegistryBackend::Database::undo() {
    // Zero means that the transaction took no generation, so its rollback leaves the count alone.
    if (writeGeneration != 0) {
        ++undone;
        writeGeneration = 0;
    }
}

RegistryBackend::Database::~Database() {
    // The statements go before the connection: members are destroyed only after this body, and
    // sqlite3_close_v2 keeps a connection alive while a statement on it remains.
    for (auto* statement : statements()) {
        statement->reset();
    }
    for (auto* statement : historyStatements()) {
        statement->reset();
    }
    sqlite3_close_v2(db);
}

void RegistryBackend::Database::prepare(Access access) {
    // SQLITE_DIRECTONLY: only our own statements may call it, never a view or trigger in the file.
    prepared = sqlite3_create_function_v2(db, "vexa_take_value", 3, SQLITE_UTF8 | SQLITE_DIRECTONLY, &batch, takeValue,
                                          nullptr, nullptr, nullptr) == SQLITE_OK;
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
    // A new name gets the key's highest seq plus one: 1 for an empty key, 5 after 4. An
    // overwritten value keeps its seq and so its place in the order of listValues.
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

bool RegistryBackend::Database::checkVersion() {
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

} // namespace vexa::platform
