#pragma once

// Turns the bytes of a language file into document text: byte-order mark, declared encoding, the
// lenient UTF-8 check, zero units dropped, and conversion from the encoding's code page.

#include <string>
#include <string_view>

namespace vexa {

struct DecodedDocument {
    std::u16string text;
    std::string summary; // "UTF-8 BOM + length 120 to 118 wide chars "
};

DecodedDocument decodeDocument(std::string_view bytes);

// The encoding a document declares in its first bytes (decoded as UTF-8): the "encoding" of an
// <?xml ...?> declaration, or the charset of an HTML <meta http-equiv="Content-Type"> tag. Returns
// false when it declares none.
bool findDeclaredEncoding(std::u16string_view prefix, std::u16string& encoding);

// The lenient UTF-8 check: lead bytes announce their continuation bytes, which need only their top
// bit set, and the text may not end inside a sequence.
bool passesUtf8Check(std::string_view bytes);

} // namespace vexa
