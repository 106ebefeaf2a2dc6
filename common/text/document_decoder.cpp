#include "common/text/document_decoder.h"

#include "common/text/charset_table.h"
#include "platform/text/code_page.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vexa {
namespace {

// Only this many bytes are decoded twice, to look for a declared encoding.
constexpr std::size_t SNIFF_LENGTH = 1024;

struct ByteOrderMark {
    std::string_view bytes;
    const char* encoding;
    std::size_t unitSize;
};

constexpr std::array BYTE_ORDER_MARKS = std::to_array<ByteOrderMark>({
    {"\xEF\xBB\xBF", "UTF-8", 1},
    {"\xFF\xFE", "UTF-16LE", 2},
    {"\xFE\xFF", "UTF-16BE", 2},
});

// Reads UTF-16 units, drops the zero ones and swaps big-endian units.
std::u16string readUnits(std::string_view bytes, bool bigEndian, std::size_t& zeros) {
    std::u16string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit = static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
        if (unit == 0) {
            ++zeros;
        } else {
            text += unit;
        }
    }
    platform::replaceLoneSurrogates(text);
    return text;
}

class Decoder {
public:
    explicit Decoder(std::string_view bytes) : m_bytes(bytes) {}

    DecodedDocument run() {
        takeByteOrderMark();
        if (!m_bom) {
            sniffEncoding();
        }
        if (m_bytes.empty()) {
            m_result.summary = namePiece();
            m_result.summary += "0 length ";
        } else if (m_unitSize == 2) {
            readWide();
        } else {
            readBytes();
        }
        return std::move(m_result);
    }

private:
    void takeByteOrderMark() {
        for (const ByteOrderMark& mark : BYTE_ORDER_MARKS) {
            if (m_bytes.starts_with(mark.bytes)) {
                m_bom = true;
                m_encoding = std::u16string(mark.encoding, mark.encoding + std::strlen(mark.encoding));
                m_unitSize = mark.unitSize;
                m_bytes.remove_prefix(mark.bytes.size());
                return;
            }
        }
    }

    void sniffEncoding() {
        const std::u16string prefix = platform::utf8ToUtf16(m_bytes.substr(0, SNIFF_LENGTH));
        if (findDeclaredEncoding(prefix, m_encoding)) {
            m_determined = true;
        } else if (!m_bytes.empty() && m_bytes.front() == '<') {
            m_encoding = u"UTF-8";
            m_determined = true;
        }
    }

    void readWide() {
        std::size_t zeros = 0;
        const bool bigEndian = m_encoding == u"UTF-16BE";
        m_result.text = DocumentText(readUnits(m_bytes, bigEndian, zeros));
        startSummary(m_bytes.size() / 2, zeros);
        if (bigEndian) {
            m_result.summary += "endian swap ";
        }
    }

    void readBytes() {
        std::string withoutZeros;
        std::string_view bytes = m_bytes;
        const bool hasZeros = std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
        const std::size_t zeros = hasZeros ? static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0')) : 0;
        if (zeros > 0) {
            withoutZeros.reserve(bytes.size() - zeros);
            std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(withoutZeros),
                         [](char c) { return c != '\0'; });
            bytes = withoutZeros;
        }
        const bool checked = !m_bom && !m_determined;
        unsigned codePage = platform::systemAnsiCodePage();
        if (checked && passesUtf8Check(bytes)) {
            m_encoding = u"UTF-8";
            m_determined = true;
        }
        if (m_bom || m_determined) {
            codePage = codePageOfEncoding(m_encoding);
        }
        startSummary(m_bytes.size(), zeros);
        std::string& summary = m_result.summary;
        if (checked) {
            summary += "(used UTF-8 detection) ";
        }
        if (!convert(codePage, bytes)) {
            appendCount(summary, "(code page ", codePage, " not available) ");
            return;
        }
        appendCount(summary, "to ", m_result.text.view().size(), " wide chars ");
    }

    // UTF-8, the common case, is decoded straight into the document's buffer.
    bool convert(unsigned codePage, std::string_view bytes) {
        if (codePage == platform::CP_UTF8) {
            m_result.text = DocumentText(bytes.size());
            m_result.text.setSize(platform::utf8ToUtf16(bytes, m_result.text.data()));
            return true;
        }
        const std::optional<std::u16string> text = platform::toUtf16(codePage, bytes);
        if (text) {
            m_result.text = DocumentText(*text);
        }
        return text.has_value();
    }

    std::string namePiece() const {
        if (!m_bom && (!m_determined || m_encoding.empty())) {
            return "ANSI ";
        }
        std::string piece = platform::utf16ToUtf8(m_encoding);
        piece += m_bom ? " BOM + " : " ";
        return piece;
    }

    void startSummary(std::size_t units, std::size_t zeros) {
        m_result.summary = namePiece();
        appendCount(m_result.summary, "length ", units, " ");
        if (zeros > 0) {
            appendCount(m_result.summary, "(", zeros, " nulls removed) ");
        }
    }

    static void appendCount(std::string& out, const char* before, std::size_t count, const char* after) {
        out += before;
        out += std::to_string(count);
        out += after;
    }

    std::string_view m_bytes;
    std::u16string m_encoding;
    bool m_bom = false;
    bool m_determined = false;
    std::size_t m_unitSize = 1;
    DecodedDocument m_result;
};

} // namespace

bool passesUtf8Check(std::string_view bytes) {
    std::size_t pending = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (pending > 0) {
            if ((byte & 0x80) == 0) {
                return false;
            }
            --pending;
        } else if (byte >= 0x80) {
            if ((byte & 0x20) == 0) {
                pending = 1;
            } else if ((byte & 0x10) == 0) {
                pending = 2;
            } else if ((byte & 0x08) == 0) {
                pending = 3;
            } else {
                return false;
            }
        }
    }
    return pending == 0;
}

DecodedDocument decodeDocument(std::string_view bytes) {
    return Decoder(bytes).run();
}

} // namespace vexa
