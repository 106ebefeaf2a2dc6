/*
 * Wraps the language file lookup in a callable that converts between Qt strings and standard
 * UTF-16 strings.
 */
#include "workbench/dialogs/skin_text_source.h"

#include "common/text/lang_text.h"

namespace vexa {

TextSource languageFileTexts() {
    return [](const QString& section, const QString& key) {
        return QString::fromStdU16String(
            GetLangText(languageFilePath(), section.toStdU16String(), key.toStdU16String()));
    };
}

} // namespace vexa
