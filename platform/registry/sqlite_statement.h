/*
 * A statement is compiled once and kept, and each execution wraps it in a short-lived object that
 * binds parameters, steps, reads columns and finally returns the statement to its unbound start.
 * Both types hold the same raw handle but only the first finalizes it, so it must outlive its
 * uses. Uses of one statement must not overlap, because they would share one cursor and one set of
 * bindings.
 */
#pragma once

// Prepared statements of a store's connection and their single uses. Internal to the registry.

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexa::platform {

class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        m_ok = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_statement, nullptr) == SQLITE_OK;
        if (!m_ok) {
            // Copied at once, because a later call on the connection may overwrite SQLite's own
            // message.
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
        // Reset leaves the bindings in place, so they are cleared separately; that also drops the
        // pointers into the caller's memory.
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
        // SQLITE_STATIC means no copy is made: the text must stay alive and unchanged until the
        // use ends. Parameters count from 1, columns from 0.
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
        // The size is asked for after the text, since fetching the text may convert the value and
        // change its length.
        return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column)))
                               : std::string();
    }
    // The view points into SQLite's memory and ends with the next step or reset, so copy what must
    // last longer.
    std::span<const std::uint8_t> blob(int column) const {
        const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(m_statement, column));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column));
        return data != nullptr ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>();
    }

private:
    sqlite3_stmt* m_statement;
};

} // namespace vexa::platform
