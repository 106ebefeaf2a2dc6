// vexa-lang: checks a language file for translators and prints single texts from it.
//   vexa-lang check FILE               the reader's diagnostic and the texts that are missing or empty
//   vexa-lang get FILE SECTION KEY     one text, exactly as the programs read it

#include "common/text/lang_catalogue.h"
#include "common/text/lang_text.h"
#include "common/text/xml_reader.h"
#include "platform/text/code_page.h"

#include <cstdio>
#include <string>

namespace {

int usage() {
    std::fputs("usage: vexa-lang check FILE\n"
               "       vexa-lang get FILE SECTION KEY\n",
               stderr);
    return 2;
}

int check(const std::string& file) {
    vexa::CXmlReader reader;
    const bool wellFormed = reader.OpenDocument(file);
    std::printf("%s\n", reader.errorText().c_str());
    if (!wellFormed) {
        std::printf("refused: the programs show no texts from this file\n");
        return 1;
    }
    std::size_t missing = 0;
    for (const vexa::LangTextKey& text : vexa::languageTextKeys()) {
        const std::u16string section(text.section);
        const std::u16string key(text.key);
        if (vexa::GetLangText(file, section, key).empty()) {
            std::printf("missing or empty: %s/%s\n", vexa::platform::utf16ToUtf8(section).c_str(),
                        vexa::platform::utf16ToUtf8(key).c_str());
            ++missing;
        }
    }
    const std::size_t total = vexa::languageTextKeys().size();
    std::printf("%zu of %zu texts present\n", total - missing, total);
    return missing == 0 ? 0 : 1;
}

int get(const std::string& file, const std::string& section, const std::string& key) {
    const std::u16string text =
        vexa::GetLangText(file, vexa::platform::utf8ToUtf16(section), vexa::platform::utf8ToUtf16(key));
    const std::string out = vexa::platform::utf16ToUtf8(text);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return text.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "check" && argc == 3) {
        return check(argv[2]);
    }
    if (command == "get" && argc == 5) {
        return get(argv[2], argv[3], argv[4]);
    }
    return usage();
}
