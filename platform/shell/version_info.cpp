/*
 * Looks up values in a version resource, a tree of nested blocks that each hold a header, a UTF-16
 * key, a value and child blocks. queryVersionValue follows a backslash-separated path from the
 * root, with childNamed finding each step among the children and blockAt checking a block's bounds
 * before its contents are used. versionFileDescription queries twice, because the translation
 * table supplies part of the description's path. The spans returned point into the caller's buffer
 * and are valid only as long as it is.
 */
#include "platform/shell/version_info.h"

#include "platform/shell/little_endian.h"

#include <cstdio>

namespace vexa::platform {
namespace {

constexpr std::size_t BLOCK_HEADER_SIZE = 6; // length, value length, type
constexpr std::uint16_t TEXT_VALUE = 1;      // a value length counted in characters, not bytes

struct Block {
    std::size_t keyStart;
    std::size_t keyUnits;
    std::size_t valueStart;
    std::size_t valueSize; // in bytes, inside the block
    std::size_t childrenStart;
    std::size_t end;
};

std::size_t alignedTo4(std::size_t offset) {
    // Rounds up to a multiple of four: 30 becomes 32, and 32 stays.
    return (offset + 3) & ~std::size_t{3};
}

// The block at `at`, which must lie inside its parent's end together with its zero-terminated key.
std::optional<Block> blockAt(std::span<const std::uint8_t> info, std::size_t at, std::size_t parentEnd) {
    if (parentEnd > info.size() || at > parentEnd || parentEnd - at < BLOCK_HEADER_SIZE) {
        return std::nullopt;
    }
    const std::size_t length = littleEndian16(info, at);
    if (length < BLOCK_HEADER_SIZE || length > parentEnd - at) {
        return std::nullopt;
    }
    Block block{};
    block.end = at + length;
    block.keyStart = at + BLOCK_HEADER_SIZE;
    std::size_t keyEnd = block.keyStart;
    while (keyEnd + 2 <= block.end && littleEndian16(info, keyEnd) != 0) {
        keyEnd += 2;
    }
    // The loop also stops when the block has no room for another unit; then the key has no
    // terminating zero.
    if (keyEnd + 2 > block.end) {
        return std::nullopt;
    }
    block.keyUnits = (keyEnd - block.keyStart) / 2;
    const std::size_t valueLength = littleEndian16(info, at + 2);
    const std::size_t valueBytes = littleEndian16(info, at + 4) == TEXT_VALUE ? valueLength * 2 : valueLength;
    // A block at 0 with the key "Translation" has 11 units from 6 to 28 and its zero up to 30, so
    // the value starts at 32. Both limits keep the value inside the block even if its stated
    // length is too large.
    block.valueStart = std::min(alignedTo4(keyEnd + 2), block.end);
    block.valueSize = std::min(valueBytes, block.end - block.valueStart);
    // Rounding can put this up to three bytes past the block's end, which childNamed takes as
    // having no children.
    block.childrenStart = alignedTo4(block.valueStart + block.valueSize);
    return block;
}

char16_t asciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool keyMatches(std::span<const std::uint8_t> info, const Block& block, std::u16string_view name) {
    // Equal lengths also keep the loop within the key whose bounds blockAt has checked.
    if (block.keyUnits != name.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (asciiLower(littleEndian16(info, block.keyStart + 2 * i)) != asciiLower(name[i])) {
            return false;
        }
    }
    return true;
}

std::optional<Block> childNamed(std::span<const std::uint8_t> info, const Block& parent, std::u16string_view name) {
    // Each child is at least a header long, so the walk always moves on and ends inside the parent.
    for (std::size_t at = parent.childrenStart; at < parent.end;) {
        const auto child = blockAt(info, at, parent.end);
        if (!child) {
            // The next sibling is found through this child's length, so a damaged child ends the
            // search.
            return std::nullopt;
        }
        if (keyMatches(info, *child, name)) {
            return child;
        }
        at = alignedTo4(child->end);
    }
    return std::nullopt;
}

// Text up to its first zero, or to the end of the value.
std::u16string textOf(std::span<const std::uint8_t> value) {
    std::u16string text;
    for (std::size_t at = 0; at + 2 <= value.size(); at += 2) {
        const char16_t unit = littleEndian16(value, at);
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text;
}

} // namespace

std::optional<std::span<const std::uint8_t>> queryVersionValue(std::span<const std::uint8_t> info,
                                                               std::u16string_view path) {
    std::optional<Block> block = blockAt(info, 0, info.size());
    while (block && !path.empty()) {
        const std::size_t separator = path.find(u'\\');
        const std::u16string_view name = path.substr(0, separator);
        path = separator == std::u16string_view::npos ? std::u16string_view() : path.substr(separator + 1);
        // Empty steps are skipped, so a leading backslash changes nothing and a path of "\" gives
        // the root's own value.
        if (!name.empty()) {
            block = childNamed(info, *block, name);
        }
    }
    if (!block) {
        return std::nullopt;
    }
    return info.subspan(block->valueStart, block->valueSize);
}

std::u16string versionFileDescription(std::span<const std::uint8_t> info) {
    const auto translation = queryVersionValue(info, u"\\VarFileInfo\\Translation");
    // One translation is a pair of 16-bit numbers, language then code page, so four bytes are the
    // least that will do.
    if (!translation || translation->size() < 4) {
        return {};
    }
    char path[64];
    // The bytes 09 04 B0 04 give the step 040904b0. Its letters are lower case, which still finds
    // an upper-case key because keyMatches ignores ASCII case. The path is 40 characters long and
    // fits the buffer.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\FileDescription",
                  static_cast<unsigned>(littleEndian16(*translation, 0)),
                  static_cast<unsigned>(littleEndian16(*translation, 2)));
    const std::u16string query(path, path + std::char_traits<char>::length(path));
    const auto description = queryVersionValue(info, query);
    return description ? textOf(*description) : std::u16string();
}

} // namespace vexa::platform
