/*
 * Small Windows executables are assembled in memory, with one section that holds version
 * information. The strings and translations first become a tree of blocks, which is written out as
 * a version resource; the executable builder then wraps those bytes in a resource directory and
 * puts the headers in front. Everything is appended to one little-endian buffer, and lengths or
 * fields known only later are patched in place. Addresses in the directory, the section header and
 * the data entry must agree, so they come from the same constants.
 */
#include "tests/support/pe_builder.h"

#include <algorithm>

namespace vexa::test {
namespace {

// Where the section lies once the image is loaded; the resource data entry stores its address
// relative to the image, not to the section.
constexpr std::uint32_t RESOURCE_RVA = 0x1000;

class Bytes {
public:
    void u16(std::uint32_t value) {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    // Writes UTF-16 units and the closing zero, which therefore counts towards the size of text
    // values.
    void text(const std::u16string& text) {
        for (char16_t unit : text) {
            u16(unit);
        }
        u16(0);
    }
    void append(const std::vector<std::uint8_t>& bytes) { m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end()); }
    // Fills with zeros and never shortens: a size already passed leaves the buffer as it is.
    void padTo(std::size_t size) { m_bytes.resize(std::max(size, m_bytes.size())); }
    // Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
    void alignTo4() { padTo((m_bytes.size() + 3) & ~std::size_t{3}); }
    // Overwrites bytes that must already exist; the position is not checked.
    void set16(std::size_t at, std::uint32_t value) {
        m_bytes[at] = static_cast<std::uint8_t>(value);
        m_bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
    void set32(std::size_t at, std::uint32_t value) {
        set16(at, value & 0xFFFF);
        set16(at + 2, value >> 16);
    }
    std::size_t size() const { return m_bytes.size(); }
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

struct Block {
    std::u16string key;
    std::vector<std::uint8_t> value;
    // Decides the type word and the unit of the value length: UTF-16 units for text, bytes
    // otherwise.
    bool text = false;
    std::vector<Block> children;
};

std::vector<std::uint8_t> textValue(const std::u16string& text) {
    Bytes bytes;
    bytes.text(text);
    return bytes.take();
}

// Header, key, value and children, each part starting on a 4-byte boundary; the length ends with the
// last child, without the padding that follows it.
void writeBlock(Bytes& out, const Block& block) {
    const std::size_t start = out.size();
    // Holds the place of the block's length, which is known only after its children are written.
    out.u16(0);
    out.u16(static_cast<std::uint32_t>(block.text ? block.value.size() / 2 : block.value.size()));
    out.u16(block.text ? 1 : 0);
    out.text(block.key);
    // Alignment is measured from the start of the buffer. That suits nested blocks because the
    // root starts at 0 and each child on a multiple of four.
    out.alignTo4();
    out.append(block.value);
    for (const Block& child : block.children) {
        out.alignTo4();
        writeBlock(out, child);
    }
    out.set16(start, static_cast<std::uint32_t>(out.size() - start));
}

// One directory with one entry; `target` is an offset from the root, with the sub-directory flag or not.
void writeDirectory(Bytes& out, std::uint32_t id, std::uint32_t target) {
    out.u32(0);
    out.u32(0);
    out.u32(0);
    // No named entries and one entry with an id; with the header's 16 bytes and the entry's 8, a
    // directory takes 24.
    out.u16(0);
    out.u16(1);
    out.u32(id);
    out.u32(target);
}

std::vector<std::uint8_t> resourceSection(const std::vector<std::uint8_t>& version) {
    constexpr std::uint32_t SUBDIRECTORY = 0x80000000;
    constexpr std::uint32_t DIRECTORY_SIZE = 24;
    Bytes out;
    // Sixteen zero bytes form a root directory without entries, so the executable has a resource
    // section but no version.
    if (version.empty()) {
        out.padTo(16);
        return out.take();
    }
    // The three levels are type, name and language, at offsets 0, 24 and 48. The data entry
    // follows at 72 and the version bytes at 88, giving the address 0x1058.
    writeDirectory(out, 16, SUBDIRECTORY | DIRECTORY_SIZE);
    writeDirectory(out, 1, SUBDIRECTORY | 2 * DIRECTORY_SIZE);
    writeDirectory(out, 0x409, 3 * DIRECTORY_SIZE);
    const std::uint32_t dataOffset = 3 * DIRECTORY_SIZE + 16;
    out.u32(RESOURCE_RVA + dataOffset);
    out.u32(static_cast<std::uint32_t>(version.size()));
    out.u32(0);
    out.u32(0);
    out.append(version);
    return out.take();
}

} // namespace

std::vector<std::uint8_t> versionResource(const std::vector<StringTable>& tables,
                                          const std::vector<std::uint32_t>& translations) {
    // Of the 52-byte fixed part only the signature is filled in; the other fields stay zero.
    Block root{u"VS_VERSION_INFO", std::vector<std::uint8_t>(52), false, {}};
    root.value[0] = 0xBD; // the fixed part's signature 0xFEEF04BD
    root.value[1] = 0x04;
    root.value[2] = 0xEF;
    root.value[3] = 0xFE;
    Block stringInfo{u"StringFileInfo", {}, true, {}};
    for (const StringTable& table : tables) {
        Block tableBlock{table.name, {}, true, {}};
        for (const auto& [key, text] : table.strings) {
            tableBlock.children.push_back({key, textValue(text), true, {}});
        }
        stringInfo.children.push_back(std::move(tableBlock));
    }
    root.children.push_back(std::move(stringInfo));
    // Without translations the whole VarFileInfo block is left out, not written empty.
    if (!translations.empty()) {
        Bytes value;
        for (std::uint32_t translation : translations) {
            value.u32(translation);
        }
        root.children.push_back({u"VarFileInfo", {}, true, {{u"Translation", value.take(), false, {}}}});
    }
    Bytes out;
    writeBlock(out, root);
    return out.take();
}

std::vector<std::uint8_t> windowsExecutable(const std::vector<std::uint8_t>& version, ImageKind kind) {
    const bool wide = kind == ImageKind::Pe32Plus;
    // Both sizes include sixteen directory entries of 8 bytes: 112 + 128 = 240 and 96 + 128 = 224.
    const std::uint32_t optionalSize = wide ? 240 : 224;
    const std::vector<std::uint8_t> resources = resourceSection(version);
    Bytes out;
    out.u16('M' | 'Z' << 8);
    out.padTo(0x3C);
    out.u32(PE_HEADER_OFFSET);
    out.padTo(PE_HEADER_OFFSET);
    out.u32('P' | 'E' << 8);
    out.u16(wide ? 0x8664 : 0x14C); // machine
    out.u16(1);                     // sections
    // Skips the timestamp and symbol table fields, which stay zero.
    out.padTo(PE_HEADER_OFFSET + 20);
    out.u16(optionalSize);
    out.u16(0x0102); // an executable image
    const std::size_t optional = out.size();
    out.u16(wide ? 0x20B : 0x10B);
    out.padTo(optional + optionalSize);
    const std::size_t directories = optional + (wide ? 112 : 96);
    // The number of directory entries sits just before the table. Resources are entry 2, hence the
    // offset of 16 bytes.
    out.set32(directories - 4, 16);
    out.set32(directories + 16, RESOURCE_RVA);
    out.set32(directories + 20, static_cast<std::uint32_t>(resources.size()));
    const std::size_t section = out.size();
    out.padTo(section + 40);
    out.set32(section, '.' | 'r' << 8 | 's' << 16 | 'r' << 24);
    out.set32(section + 4, 'c');
    out.set32(section + 8, static_cast<std::uint32_t>(resources.size()));
    out.set32(section + 12, RESOURCE_RVA);
    // The size in the file is rounded up to 512 bytes, so 88 becomes 512, while the size in memory
    // above stays exact.
    out.set32(section + 16, static_cast<std::uint32_t>((resources.size() + 0x1FF) & ~std::size_t{0x1FF}));
    out.set32(section + 20, RESOURCE_FILE_OFFSET);
    // The headers must end before this offset, as padding cannot move back and the section header
    // already names it.
    out.padTo(RESOURCE_FILE_OFFSET);
    out.append(resources);
    out.padTo(RESOURCE_FILE_OFFSET + ((resources.size() + 0x1FF) & ~std::size_t{0x1FF}));
    return out.take();
}

} // namespace vexa::test
