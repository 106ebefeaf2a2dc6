// tls_probe MODULE: loads MODULE and has its thread-local block allocated 16 bytes into a page, where
// the sanitizer runtime of GCC up to 13 takes the two words before a block for the header an old C
// library put there, and so scans memory at bounds it made up when the leak check runs at exit.
// Prints the block's offset in its page; exits 0 unless the module cannot be used.

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr std::size_t BLOCK_SIZE = 24;
constexpr std::uintptr_t PAGE = 4096;
constexpr std::uintptr_t MISTAKEN_OFFSET = 16;

std::uintptr_t address(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// The blocks taken stay allocated and reachable until the leak check at exit.
void* taken[PAGE];

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    void* symbol = module != nullptr ? dlsym(module, "touchBlock") : nullptr;
    if (symbol == nullptr) {
        std::fprintf(stderr, "tls_probe: %s\n", dlerror());
        return 2;
    }
    // Blocks of one size come one after the other at a fixed distance: blocks are taken up to the one
    // before the place wanted, so that the thread-local block comes next.
    taken[0] = std::malloc(BLOCK_SIZE);
    taken[1] = std::malloc(BLOCK_SIZE);
    const std::uintptr_t stride = address(taken[1]) - address(taken[0]);
    std::size_t last = 1;
    while (last + 1 < PAGE && (address(taken[last]) + stride) % PAGE != MISTAKEN_OFFSET) {
        taken[++last] = std::malloc(BLOCK_SIZE);
    }
    const auto touchBlock = reinterpret_cast<char* (*)()>(symbol);
    std::printf("%zu\n", static_cast<std::size_t>(address(touchBlock()) % PAGE));
    // Out before the leak check, which ends the program without flushing when it dies.
    std::fflush(stdout);
    return 0;
}
