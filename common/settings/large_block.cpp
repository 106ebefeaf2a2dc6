#include "common/settings/large_block.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace vexa {

namespace {

// Zeroes bytes without writing those that are zero already, so that a page nobody wrote stays untouched.
void zeroWhereSet(std::uint8_t* begin, std::uint8_t* end) {
    std::uint8_t* set = std::find_if(begin, end, [](std::uint8_t byte) { return byte != 0; });
    if (set != end) {
        std::memset(set, 0, static_cast<std::size_t>(end - set));
    }
}

} // namespace

void discardBytes(std::span<std::uint8_t> bytes) {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    const auto end = begin + bytes.size();
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (first >= last) {
        zeroWhereSet(bytes.data(), bytes.data() + bytes.size());
        return;
    }
    zeroWhereSet(bytes.data(), reinterpret_cast<std::uint8_t*>(first));
    zeroWhereSet(reinterpret_cast<std::uint8_t*>(last), bytes.data() + bytes.size());
    // Private anonymous pages read as zero again once handed back; should the kernel refuse, the bytes are
    // zeroed in place.
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) {
        zeroWhereSet(reinterpret_cast<std::uint8_t*>(first), reinterpret_cast<std::uint8_t*>(last));
    }
}

} // namespace vexa
