#pragma once

// Every user-visible text comes from the language file "Strings.xml" in the data folder of the installation:
// <root><SECTION><KEY>text</KEY>...</SECTION>...</root>.

#include <string>

namespace vexa {

// The text of `key` in `section` of the language file at `languageFile`; empty when the file, the
// section or the key is missing or the file is not well-formed. The parsed file is kept for the next
// lookup while the file stays the same one; a replaced or rewritten file is read anew. Safe to call
// from several threads.
std::u16string GetLangText(std::string languageFile, std::u16string section, std::u16string key);

// The language-file path of the running program: the data folder of its installation joined with "Strings.xml".
std::string languageFilePath();

} // namespace vexa
