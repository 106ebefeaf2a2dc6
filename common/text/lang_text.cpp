/*
 * Answers text lookups through one cache for the whole process and finds the language file beside
 * the executable.
 */
#include "common/text/lang_text.h"

#include "common/text/lang_file_cache.h"

#include <filesystem>
#include <system_error>

namespace vexa {

std::u16string GetLangText(std::string languageFile, std::u16string section, std::u16string key) {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static LangFileCache cache;
    return cache.lookUp(languageFile, section, key);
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
