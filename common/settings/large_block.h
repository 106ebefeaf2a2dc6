#pragma once

// Zeroed storage for one large object that is touched whole, such as the 5 MB settings image: it is asked
// for in transparent huge pages, so that filling it costs a few page faults instead of one per 4 KiB page
// (about 17 ms for the image on a virtual machine). Only the huge pages the object fills whole are asked
// for: the object's last part lies in ordinary pages, which cost a few faults once, where a huge page
// would hold up to 2 MB that nothing uses for the program's whole life. Without huge pages it is
// ordinary memory.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace vexa {

template <typename T>
struct LargeBlockFree {
    void operator()(T* block) const { std::free(block); }
};

template <typename T>
using LargeBlock = std::unique_ptr<T, LargeBlockFree<T>>;

template <typename T>
LargeBlock<T> makeLargeBlock() {
    static_assert(std::is_trivially_destructible_v<T>, "the block is freed without running a destructor");
    constexpr std::size_t HUGE_PAGE = std::size_t{2} * 1024 * 1024;
    const std::size_t size = (sizeof(T) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE;
    void* memory = std::aligned_alloc(HUGE_PAGE, size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    // Only advice: the kernel may decline, and the block works the same.
    madvise(memory, sizeof(T) / HUGE_PAGE * HUGE_PAGE, MADV_HUGEPAGE);
    return LargeBlock<T>(new (memory) T());
}

} // namespace vexa
