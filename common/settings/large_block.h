#pragma once

// Zeroed storage for one large object such as the 5 MB settings image, mapped straight from the kernel:
// its pages are zero until first written, and a page that is only ever read, or never touched, costs no
// memory. A program that fills the object whole asks for transparent huge pages, so that filling it costs
// a few page faults instead of one per 4 KiB page (about 17 ms for the image on a virtual machine). Only
// the huge pages the object fills whole are asked for: the object's last part lies in ordinary pages,
// where a huge page would hold up to 2 MB that nothing uses for the program's whole life. A program that
// fills only parts of it keeps ordinary pages, since one byte written in a huge page makes all 2 MB of it
// resident. Without huge pages it is ordinary memory.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>

namespace vexa {

inline constexpr std::size_t HUGE_PAGE = std::size_t{2} * 1024 * 1024;

enum class BlockPages {
    Huge,     // filled whole: the parts it fills whole in huge pages
    Ordinary, // filled in parts: ordinary pages only
};

// The mapping is a whole number of huge pages, so that its first huge page starts where the object does.
template <typename T>
constexpr std::size_t largeBlockMapping() {
    return (sizeof(T) + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE + HUGE_PAGE;
}

template <typename T>
struct LargeBlockFree {
    void* mapping = nullptr;
    void operator()(T*) const { munmap(mapping, largeBlockMapping<T>()); }
};

template <typename T>
using LargeBlock = std::unique_ptr<T, LargeBlockFree<T>>;

template <typename T>
LargeBlock<T> makeLargeBlock(BlockPages pages) {
    static_assert(std::is_trivially_destructible_v<T>, "the block is unmapped without running a destructor");
    static_assert(std::is_trivially_default_constructible_v<T>, "the block's zero pages are its value");
    void* mapping = mmap(nullptr, largeBlockMapping<T>(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(mapping);
    void* memory = reinterpret_cast<void*>((address + HUGE_PAGE - 1) / HUGE_PAGE * HUGE_PAGE);
    // Only advice: the kernel may decline, and the block works the same. Ordinary pages are asked for too,
    // since a system may give huge pages to every mapping that can take them.
    if (pages == BlockPages::Huge) {
        madvise(memory, sizeof(T) / HUGE_PAGE * HUGE_PAGE, MADV_HUGEPAGE);
    } else {
        madvise(memory, sizeof(T), MADV_NOHUGEPAGE);
    }
    // Default-initialised, the object is what the fresh pages hold: all zero, none of them touched.
    return LargeBlock<T>(new (memory) T, LargeBlockFree<T>{mapping});
}

// Makes `bytes` of a block zero again and hands the ordinary pages that lie wholly inside them back to the
// system; the bytes of the pages at either end are written only where they are not zero already.
void discardBytes(std::span<std::uint8_t> bytes);

} // namespace vexa
