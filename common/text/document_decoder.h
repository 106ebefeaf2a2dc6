#pragma once

// Turns the bytes of a language file into document text: byte-order mark, declared encoding, the
// lenient UTF-8 check, zero units dropped, and conversion from the encoding's code page.

#include <memory>
#include <string>
#include <string_view>

namespace vexa {

// Document text in a buffer that is not zero-filled first: the text of a large file is written once,
// by its conversion.
class DocumentText {
public:
    DocumentText() = default;
    explicit DocumentText(std::size_t capacity) : m_data(std::make_unique_for_overwrite<char16_t[]>(capacity)) {}
    explicit DocumentText(std::u16string_view text) : DocumentText(text.size()) {
        text.copy(m_data.get(), text.size());
        m_size = text.size();
    }

    char16_t* data() { return m_data.get(); }
    void setSize(std::size_t size) { m_size = size; }
    std::u16string_view view() const { return {m_data.get(), m_size}; }

private:
    std::unique_ptr<char16_t[]> m_data;
    std::size_t m_size = 0;
};

struct DecodedDocument {
    DocumentText text;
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
