#include "common/text/lang_text.h"

#include "common/text/lang_file_cache.h"
#include "platform/runtime/install_layout.h"

namespace vexa {

std::u16string GetLangText(std::string languageFile, std::u16string section, std::u16string key) {
    // Built on the first call; C++ makes that initialisation thread-safe.
    static LangFileCache cache;
    return cache.lookUp(languageFile, section, key);
}

std::string languageFilePath() {
    return (platform::installLayout().data / "Strings.xml").string();
}

} // namespace vexa
