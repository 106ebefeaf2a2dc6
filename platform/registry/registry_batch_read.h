#pragma once

// readMany's batch: the rows of one scan of a key, handed straight from SQLite to the callers' buffers.
// Internal to the registry.

#include "platform/registry/registry.h"

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexa::platform {

// One readMany: the reads in name order, each with whether the next one asks for the same value, and
// where the next row's reads probably begin, since rows come in name order too.
class BatchRead {
public:
    // Each read is `unread` until its value comes.
    BatchRead(std::span<ValueRead> reads, ReadStatus unread);

    // A row of the key's scan: the reads that ask for it get its bytes, or TooLong.
    void take(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
    // The scan failed: every read failed with it.
    void fail();

private:
    int compare(std::size_t a, std::size_t b) const { return compareIgnoreAsciiCase(m_reads[a].name, m_reads[b].name); }

    // Marks the reads that ask for the same value as the next one; returns whether `m_order` is in name
    // order. Both in one pass, since the callers mostly give their reads in name order already.
    bool markSameNames();

    // Rows come in name order, so the buffer of the read a few rows ahead is known: fetching it into the
    // cache now lets the memory work while SQLite parses the rows in between. Only the start of a large
    // buffer is fetched, which is all a settings field has.
    void prefetchAhead() const;

    // Moves to the first read of `name`; returns whether there is one.
    bool seek(std::string_view name);

    std::span<ValueRead> m_reads;
    std::vector<std::size_t> m_order;
    std::vector<char> m_sameAsNext;
    std::size_t m_next = 0;
};

// The rows of a key's scan go straight from SQLite's page into the readers' buffers, through a function
// the scan calls for each row. Stepping through the rows one by one and fetching their columns, with
// the copy SQLite makes of every value it hands out as a result, cost a tenth of a whole load more.
// The function's user data is the address of the BatchRead pointer of the scan that runs, or of null.
void takeValue(sqlite3_context* context, int, sqlite3_value** arguments);

} // namespace vexa::platform
