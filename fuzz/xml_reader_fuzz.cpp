// libFuzzer target: the language-file reader on arbitrary bytes, then the navigation the text lookup
// makes and a walk over the first elements. Any crash, hang, sanitizer report or invalid UTF-16 text
// is a failure.

#include "common/text/xml_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void requireValidUtf16(std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (low || (high && (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF))) {
            __builtin_trap();
        }
        i += high ? 1 : 0;
    }
}

void lookUp(vexa::CXmlReader& reader, std::u16string_view section, std::u16string_view key) {
    if (!reader.FindChild(section)) {
        return;
    }
    for (int level = 0; level < 64; ++level) {
        reader.EnterChild();
        if (reader.FindChild(key)) {
            requireValidUtf16(reader.ChildText());
            return;
        }
        if (!reader.FindChild(section)) {
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    vexa::CXmlReader reader;
    reader.openBytes(bytes);
    requireValidUtf16(reader.documentText());
    lookUp(reader, u"MAIN", u"NAME");
    reader.openBytes(bytes);
    for (int step = 0; step < 16; ++step) {
        reader.FindChild(u"");
        requireValidUtf16(reader.ChildText());
        if (step % 3 == 2) {
            reader.EnterChild();
        }
    }
    return 0;
}
