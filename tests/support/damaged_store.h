#pragma once

// Damage done to a store's file behind the back of the connections that have it open, for tests of a save
// that finds the file damaged.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::test {

// The store's page size (see the registry): the unit of what SQLite reads and finds damaged.
inline constexpr std::uintmax_t STORE_PAGE = 65536;

// Empties the write-ahead log into the file, so that no page is read from the log and the open connections
// read the file's pages again.
inline void checkpointStore(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// Overwrites the file's bytes from `from` on, `length` of them or all the rest, with garbage, once its
// log is emptied into it.
inline void damageStore(const std::filesystem::path& file, std::uintmax_t from,
                        std::optional<std::uintmax_t> length = std::nullopt) {
    ASSERT_NO_FATAL_FAILURE(checkpointStore(file));
    const std::uintmax_t size = std::filesystem::file_size(file);
    ASSERT_GT(size, from);
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(from));
    const std::string garbage(std::min(size - from, length.value_or(size - from)), '\x5a');
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    ASSERT_TRUE(out.good());
}

// Where the page of the file that holds `text` begins, once its log is emptied into it.
inline std::optional<std::uintmax_t> storePageHolding(const std::filesystem::path& file, std::string_view text) {
    checkpointStore(file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t at = bytes.find(text);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    return at / STORE_PAGE * STORE_PAGE;
}

} // namespace vexa::test
