#pragma once

#include "common/text/xml_reader.h"
#include "platform/text/code_page.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace vexa::test {

// The folder of the running test program, where the build also puts the programs.
inline std::filesystem::path programDir() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

inline std::u16string u16(std::string_view utf8) {
    return platform::utf8ToUtf16(utf8);
}

inline std::string utf8(std::u16string_view text) {
    return platform::utf16ToUtf8(text);
}

inline bool isValidUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The text of <S><K> in a document, as the text lookup navigates to it.
inline std::u16string sectionKeyText(CXmlReader& reader) {
    if (!reader.FindChild(u"S") || !reader.EnterChild() || !reader.FindChild(u"K")) {
        return u"(not found)";
    }
    return reader.ChildText();
}

} // namespace vexa::test
