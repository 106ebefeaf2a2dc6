#pragma once

// Byte text in a numbered code page to UTF-16. The numbers are the system's code-page identifiers
// (1252 Western European, 932 Japanese Shift-JIS, 65001 UTF-8, ...).

#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

constexpr unsigned CP_UTF8 = 65001;
constexpr unsigned CP_UTF16LE = 1200;
constexpr unsigned CP_UTF16BE = 1201;
constexpr unsigned CP_UTF32LE = 65005;
constexpr unsigned CP_DEFAULT_ANSI = 1252;

// The code page of byte text that names no encoding: 1252 unless the environment variable
// VEXA_ANSI_CODE_PAGE holds another code-page number that can be converted.
unsigned systemAnsiCodePage();

// Whether toUtf16 can convert text in `codePage`.
bool isCodePageAvailable(unsigned codePage);

// Converts `bytes` to UTF-16. Byte sequences that are not valid in the code page become U+FFFD, so the
// result is always valid UTF-16. Empty when the code page cannot be converted on this system.
std::optional<std::u16string> toUtf16(unsigned codePage, std::string_view bytes);

// UTF-8 to UTF-16 without going through a converter object: the hot path of reading a language file.
// Ill-formed sequences (overlong forms, encoded surrogates, values above U+10FFFF, cut sequences) become
// one U+FFFD per maximal ill-formed part.
std::u16string utf8ToUtf16(std::string_view bytes);

// UTF-16 to UTF-8; a surrogate that is not part of a pair becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

// Replaces every surrogate unit that is not part of a high-low pair with U+FFFD.
void replaceLoneSurrogates(std::u16string& text);

} // namespace vexa::platform
