#include "common/text/lang_text.h"

#include "common/text/xml_reader.h"

#include <filesystem>
#include <system_error>

namespace vexa {

std::u16string GetLangText(std::string languageFile, std::u16string section, std::u16string key) {
    CXmlReader reader;
    if (!reader.OpenDocument(languageFile) || !reader.FindChild(section)) {
        return {};
    }
    // A key missing from a section is looked for in a section of the same name nested inside it.
    while (true) {
        reader.EnterChild();
        if (reader.FindChild(key)) {
            return reader.ChildText();
        }
        if (!reader.FindChild(section)) {
            return {};
        }
    }
}

std::string languageFilePath() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return (executable.parent_path() / "Strings.xml").string();
}

} // namespace vexa
