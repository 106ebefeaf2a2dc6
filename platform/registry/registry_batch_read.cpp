/*
 * Sorts the reads of one batch by name and fills their buffers as the rows of a scan arrive. The
 * constructor orders indexes and leaves the reads where they are, so results land in the caller's
 * own span. SQLite calls takeValue for each row, which passes it on to take; there seek finds the
 * first read of that name, and m_next carries the position from one row to the next.
 */
#include "platform/registry/registry_batch_read.h"

#include <algorithm>
#include <numeric>

namespace vexa::platform {

BatchRead::BatchRead(std::span<ValueRead> reads, ReadStatus unread)
    : m_reads(reads), m_order(reads.size()), m_sameAsNext(reads.size(), 0) {
    std::iota(m_order.begin(), m_order.end(), std::size_t{0});
    if (!markSameNames()) {
        std::stable_sort(m_order.begin(), m_order.end(),
                         [this](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
        // The first marks described neighbours in the old order. Reads b, a, B become a, b, B, and
        // only now is b marked as the same as B.
        markSameNames();
    }
    for (ValueRead& read : m_reads) {
        read.result = {unread, 0, 0};
    }
}

void BatchRead::take(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
    if (!seek(name)) {
        return;
    }
    prefetchAhead();
    // Serves a whole run of equal names: marks 1, 1, 0 mean three reads. The mark is fetched
    // before m_next moves, and `continue` still moves it, so one buffer that is too small does not
    // keep the value from the others.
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

void BatchRead::fail() {
    for (ValueRead& read : m_reads) {
        read.result = {ReadStatus::Failed, 0, 0};
    }
}

bool BatchRead::markSameNames() {
    bool sorted = true;
    // The last read's mark is never set and stays 0, which ends the loop in take.
    for (std::size_t i = 0; i + 1 < m_order.size(); ++i) {
        const int comparison = compare(m_order[i], m_order[i + 1]);
        sorted = sorted && comparison <= 0;
        m_sameAsNext[i] = comparison == 0;
    }
    return sorted;
}

void BatchRead::prefetchAhead() const {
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

bool BatchRead::seek(std::string_view name) {
    // Names are mostly asked for as they were written, and bytewise equality is much cheaper.
    const auto asks = [&](std::size_t index) {
        return m_reads[index].name == name || equalsIgnoreAsciiCase(m_reads[index].name, name);
    };
    if (m_next < m_order.size() && asks(m_order[m_next])) {
        return true;
    }
    // The search needs m_order sorted by this same comparison. With reads a and c, a row b lands
    // on c and matches nothing, but m_next is then right for a row c.
    const auto comesBefore = [&](std::size_t index) { return compareIgnoreAsciiCase(m_reads[index].name, name) < 0; };
    m_next =
        static_cast<std::size_t>(std::partition_point(m_order.begin(), m_order.end(), comesBefore) - m_order.begin());
    return m_next < m_order.size() && asks(m_order[m_next]);
}

void takeValue(sqlite3_context* context, int, sqlite3_value** arguments) {
    auto* batch = *static_cast<BatchRead**>(sqlite3_user_data(context));
    if (batch == nullptr) {
        return;
    }
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    // The byte count is asked for after the text, since it then measures the UTF-8 form just
    // fetched.
    const std::string_view nameView(name != nullptr ? name : "",
                                    static_cast<std::size_t>(sqlite3_value_bytes(arguments[0])));
    const auto type = static_cast<std::uint32_t>(sqlite3_value_int64(arguments[1]));
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_value_blob(arguments[2]));
    const auto size = static_cast<std::size_t>(sqlite3_value_bytes(arguments[2]));
    // SQLite gives a null pointer for an empty blob; the read still gets Ok with size 0.
    batch->take(nameView, type,
                data != nullptr ? std::span<const std::uint8_t>(data, size) : std::span<const std::uint8_t>());
}

} // namespace vexa::platform
