#pragma once

// A regular file opened for reads at chosen offsets. Anything else (a FIFO, a device, a folder) is
// refused, so that a file chosen by the user can neither block the reader nor feed it endlessly.

#include <cstdint>
#include <span>
#include <string>

namespace vexa::platform {

class BoundedFile {
public:
    explicit BoundedFile(const std::string& path);
    ~BoundedFile();
    BoundedFile(const BoundedFile&) = delete;
    BoundedFile& operator=(const BoundedFile&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    std::uint64_t size() const { return m_size; }

    // Fills `out` with the bytes at `offset`; false unless all of them lie inside the file and were read.
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

} // namespace vexa::platform
