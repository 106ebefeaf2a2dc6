/*
 * Finds the version resource of a PE image by reading just the headers and tables that lead to it.
 * findResourceSection goes from the MS-DOS header over the PE header to the resource directory's
 * address and the section table. readVersionResource then descends through the type, name and
 * language levels to a data entry, which gives the address and size of the wanted bytes. Addresses
 * are those of the loaded image, so fileRangeOf turns them into file offsets by way of the
 * sections. A step that fails makes the result empty.
 */
#include "platform/shell/pe_image.h"

#include "platform/shell/little_endian.h"

#include <algorithm>
#include <array>
#include <optional>

namespace vexa::platform {
namespace {

constexpr std::uint16_t PE32_MAGIC = 0x10B;
constexpr std::uint16_t PE32_PLUS_MAGIC = 0x20B;
constexpr std::size_t PE_OFFSET_FIELD = 0x3C;
constexpr std::size_t FILE_HEADER_SIZE = 24; // "PE\0\0" and the COFF file header
constexpr std::size_t SECTION_HEADER_SIZE = 40;
constexpr std::size_t DIRECTORY_ENTRY_SIZE = 8;
constexpr std::uint32_t RESOURCE_DIRECTORY = 2;
// The most sections the system's loader accepts, and far more directory entries than any program has.
constexpr std::size_t MAX_SECTIONS = 96;
constexpr std::size_t MAX_RESOURCE_ENTRIES = 4096;
// A version resource's length is a 16-bit field.
constexpr std::size_t MAX_VERSION_SIZE = 0xFFFF;

constexpr std::uint32_t RT_VERSION = 16;
constexpr std::uint32_t VS_VERSION_INFO = 1;
constexpr std::uint32_t SUBDIRECTORY_FLAG = 0x80000000;

struct Section {
    // An address relative to the start of the loaded image, whereas the two raw fields describe
    // the section's bytes in the file.
    std::uint32_t virtualAddress;
    std::uint32_t rawSize;
    std::uint32_t rawOffset;
};

struct ResourceSection {
    std::uint32_t rva = 0; // of the root directory; entries give offsets from here
    std::vector<Section> sections;
};

struct ResourceEntry {
    std::uint32_t name;
    // The top bit tells a sub-directory from a data entry; the other bits count from the root
    // directory.
    std::uint32_t offset;
};

// Where the optional header keeps the number of data directories for each kind of image.
std::optional<std::size_t> directoryCountOffset(std::uint16_t magic) {
    switch (magic) {
    case PE32_MAGIC:
        return 92;
    case PE32_PLUS_MAGIC:
        return 108;
    default:
        return std::nullopt;
    }
}

std::vector<Section> readSections(const ImageReader& read, std::uint64_t offset, std::uint16_t count) {
    // The cap limits the table to 96 * 40 = 3,840 bytes, whatever count the file gives.
    std::vector<std::uint8_t> table(std::min<std::size_t>(count, MAX_SECTIONS) * SECTION_HEADER_SIZE);
    if (!read(offset, table)) {
        return {};
    }
    std::vector<Section> sections;
    for (std::size_t at = 0; at < table.size(); at += SECTION_HEADER_SIZE) {
        sections.push_back(
            {littleEndian32(table, at + 12), littleEndian32(table, at + 16), littleEndian32(table, at + 20)});
    }
    return sections;
}

std::optional<ResourceSection> findResourceSection(const ImageReader& read) {
    std::array<std::uint8_t, 64> dosHeader{};
    if (!read(0, dosHeader) || dosHeader[0] != 'M' || dosHeader[1] != 'Z') {
        return std::nullopt;
    }
    const std::uint64_t peOffset = littleEndian32(dosHeader, PE_OFFSET_FIELD);
    std::array<std::uint8_t, FILE_HEADER_SIZE> fileHeader{};
    if (!read(peOffset, fileHeader) ||
        !std::ranges::equal(std::span(fileHeader).first(4), std::array{'P', 'E', '\0', '\0'})) {
        return std::nullopt;
    }
    const std::uint16_t sectionCount = littleEndian16(fileHeader, 6);
    const std::uint16_t optionalSize = littleEndian16(fileHeader, 20);
    std::array<std::uint8_t, 136> optionalHeader{}; // the fields used here, for both kinds of image
    // Cut to the size the file declares, so that the checks below treat a field beyond it as
    // absent instead of reading the bytes that follow the header.
    const auto optional = std::span(optionalHeader).first(std::min<std::size_t>(optionalSize, optionalHeader.size()));
    if (optional.size() < 2 || !read(peOffset + FILE_HEADER_SIZE, optional)) {
        return std::nullopt;
    }
    const auto countOffset = directoryCountOffset(littleEndian16(optional, 0));
    // For PE32+ the entry starts at 108 + 4 + 2 * 8 = 128 and ends at 136, the size of the buffer;
    // for PE32 it spans 112 to 120. An unknown magic gives a meaningless offset here, which the
    // next test discards before using it.
    const std::size_t resourceEntry = countOffset.value_or(0) + 4 + RESOURCE_DIRECTORY * DIRECTORY_ENTRY_SIZE;
    if (!countOffset || optional.size() < resourceEntry + DIRECTORY_ENTRY_SIZE ||
        littleEndian32(optional, *countOffset) <= RESOURCE_DIRECTORY) {
        return std::nullopt;
    }
    ResourceSection resources;
    resources.rva = littleEndian32(optional, resourceEntry);
    // The section table starts after the optional header's declared size, which may be more than
    // the part read above.
    resources.sections = readSections(read, peOffset + FILE_HEADER_SIZE + optionalSize, sectionCount);
    if (resources.rva == 0 || resources.sections.empty()) {
        return std::nullopt;
    }
    return resources;
}

// The file offset of `length` bytes at `rva`, and how many of them the file holds (at most `length`).
struct FileRange {
    std::uint64_t offset;
    std::size_t length;
};
std::optional<FileRange> fileRangeOf(const ResourceSection& resources, std::uint64_t rva, std::size_t length) {
    for (const Section& section : resources.sections) {
        // The first comparison must come before the subtraction, which would wrap around for an
        // address below the section.
        if (rva >= section.virtualAddress && rva - section.virtualAddress < section.rawSize) {
            // For a section at address 0x3000 with 0x200 raw bytes at file offset 0x1000, rva
            // 0x3010 gives offset 0x1010 and at most 0x1F0 bytes.
            const std::uint64_t into = rva - section.virtualAddress;
            return FileRange{section.rawOffset + into,
                             static_cast<std::size_t>(std::min<std::uint64_t>(length, section.rawSize - into))};
        }
    }
    return std::nullopt;
}

// Reads exactly `out.size()` bytes at an offset from the root of the resource directory.
bool readResource(const ImageReader& read, const ResourceSection& resources, std::uint32_t offset,
                  std::span<std::uint8_t> out) {
    // The sum is formed in 64 bits, so a large offset cannot wrap around to an address in some
    // other section.
    const auto range = fileRangeOf(resources, std::uint64_t{resources.rva} + offset, out.size());
    // A header or table cut off by the section's end counts as a failure, because its fields would
    // be incomplete.
    return range && range->length == out.size() && read(range->offset, out);
}

std::vector<ResourceEntry> readDirectory(const ImageReader& read, const ResourceSection& resources,
                                         std::uint32_t offset) {
    std::array<std::uint8_t, 16> header{};
    if (!readResource(read, resources, offset, header)) {
        return {};
    }
    // The header counts entries named by string and entries named by number separately; both kinds
    // share one table, so the counts are added.
    const std::size_t count =
        std::min<std::size_t>(littleEndian16(header, 12) + littleEndian16(header, 14), MAX_RESOURCE_ENTRIES);
    std::vector<std::uint8_t> table(count * DIRECTORY_ENTRY_SIZE);
    // Offsets passed in are 0 or have had their top bit cleared, so adding the 16 header bytes
    // cannot overflow.
    if (!readResource(read, resources, offset + static_cast<std::uint32_t>(header.size()), table)) {
        return {};
    }
    std::vector<ResourceEntry> entries;
    for (std::size_t at = 0; at < table.size(); at += DIRECTORY_ENTRY_SIZE) {
        entries.push_back({littleEndian32(table, at), littleEndian32(table, at + 4)});
    }
    return entries;
}

// The sub-directory of the entry with the numeric name `id`.
std::optional<std::uint32_t> subdirectory(std::span<const ResourceEntry> entries, std::uint32_t id) {
    // Entries named by string have the top bit set in this field, so they never equal the small
    // ids looked for here.
    const auto found = std::ranges::find(entries, id, &ResourceEntry::name);
    if (found == entries.end() || (found->offset & SUBDIRECTORY_FLAG) == 0) {
        return std::nullopt;
    }
    return found->offset & ~SUBDIRECTORY_FLAG;
}

std::optional<std::uint32_t> firstData(std::span<const ResourceEntry> entries) {
    const auto found =
        std::ranges::find_if(entries, [](const ResourceEntry& e) { return (e.offset & SUBDIRECTORY_FLAG) == 0; });
    return found == entries.end() ? std::nullopt : std::optional(found->offset);
}

} // namespace

bool hasExecutableSignature(const ImageReader& read) {
    std::array<std::uint8_t, 2> signature{};
    return read(0, signature) && signature[0] == 'M' && signature[1] == 'Z';
}

std::vector<std::uint8_t> readVersionResource(const ImageReader& read) {
    const auto resources = findResourceSection(read);
    if (!resources) {
        return {};
    }
    // The descent has a fixed depth of three levels, so directories that refer back to themselves
    // cannot make it endless.
    const auto names = subdirectory(readDirectory(read, *resources, 0), RT_VERSION);
    const auto languages =
        names ? subdirectory(readDirectory(read, *resources, *names), VS_VERSION_INFO) : std::nullopt;
    const auto data = languages ? firstData(readDirectory(read, *resources, *languages)) : std::nullopt;
    std::array<std::uint8_t, 16> dataEntry{};
    if (!data || !readResource(read, *resources, *data, dataEntry)) {
        return {};
    }
    // Unlike directory offsets, the data entry's first field is already an image address, so the
    // root's rva is not added. Bytes beyond the section's end are dropped, and the shorter rest is
    // still returned.
    const auto range = fileRangeOf(*resources, littleEndian32(dataEntry, 0),
                                   std::min<std::size_t>(littleEndian32(dataEntry, 4), MAX_VERSION_SIZE));
    std::vector<std::uint8_t> version(range ? range->length : 0);
    if (!range || !read(range->offset, version)) {
        return {};
    }
    return version;
}

} // namespace vexa::platform
