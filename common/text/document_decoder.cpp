/*
 * Decodes a document through a chain of decisions, each made only if the earlier ones left the
 * encoding open. A byte-order mark fixes both encoding and unit size; without one, the first bytes
 * are searched for a declaration, and failing that a leading "<" means UTF-8. What is still open
 * goes to the lenient check, which picks between UTF-8 and the system ANSI code page. Two-byte
 * units are then joined directly, single bytes are converted through a code page, and the summary
 * records the route.
 */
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
    // The bound drops an odd last byte. The bytes 0x20 0xAC join to 0x20AC as big-endian and to
    // 0xAC20 as little-endian.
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
    // Runs once the zero units are gone, so two surrogate halves that had a zero between them
    // count as a pair.
    platform::replaceLoneSurrogates(text);
    return text;
}

// Serves one document: run() strips the mark from m_bytes and moves the result out, so it is to be
// called once. The viewed bytes must stay alive until it returns.
class Decoder {
public:
    explicit Decoder(std::string_view bytes) : m_bytes(bytes) {}

    DecodedDocument run() {
        takeByteOrderMark();
        if (!m_bom) {
            sniffEncoding();
        }
        if (m_bytes.empty()) {
            m_result.summary = namePiece() + "0 length ";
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
        // The prefix is read as UTF-8 just for this search. A declaration leaves m_unitSize at 1,
        // so a document that declares UTF-16 without a mark still goes through readBytes().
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
        m_result.text = readUnits(m_bytes, bigEndian, zeros);
        std::string& summary = m_result.summary;
        summary = namePiece() + "length " + std::to_string(m_bytes.size() / 2) + " ";
        if (zeros > 0) {
            summary += "(" + std::to_string(zeros) + " nulls removed) ";
        }
        if (bigEndian) {
            summary += "endian swap ";
        }
    }

    void readBytes() {
        // Lives as long as the function because `bytes` may view it up to the conversion.
        std::string withoutZeros;
        std::string_view bytes = m_bytes;
        const std::size_t zeros = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\0'));
        if (zeros > 0) {
            withoutZeros.reserve(bytes.size() - zeros);
            std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(withoutZeros),
                         [](char c) { return c != '\0'; });
            bytes = withoutZeros;
        }
        // Taken before the check can set m_determined, so the summary mentions detection even when
        // the check fails and ANSI is used.
        const bool checked = !m_bom && !m_determined;
        unsigned codePage = platform::systemAnsiCodePage();
        if (checked && passesUtf8Check(bytes)) {
            m_encoding = u"UTF-8";
            m_determined = true;
        }
        if (m_bom || m_determined) {
            // An unknown name gives the ANSI code page here, while the summary keeps the name as
            // declared.
            codePage = codePageOfEncoding(m_encoding);
        }
        std::string& summary = m_result.summary;
        summary = namePiece() + "length " + std::to_string(m_bytes.size()) + " ";
        if (zeros > 0) {
            summary += "(" + std::to_string(zeros) + " nulls removed) ";
        }
        if (checked) {
            summary += "(used UTF-8 detection) ";
        }
        std::optional<std::u16string> text = platform::toUtf16(codePage, bytes);
        if (!text) {
            summary += "(code page " + std::to_string(codePage) + " not available) ";
            // The text stays empty, and the summary is the only sign of the failure.
            return;
        }
        m_result.text = std::move(*text);
        summary += "to " + std::to_string(m_result.text.size()) + " wide chars ";
    }

    std::string namePiece() const {
        if (m_bom) {
            return platform::utf16ToUtf8(m_encoding) + " BOM + ";
        }
        return m_determined && !m_encoding.empty() ? platform::utf16ToUtf8(m_encoding) + " " : "ANSI ";
    }

    std::string_view m_bytes;
    std::u16string m_encoding;
    bool m_bom = false;
    bool m_determined = false;
    std::size_t m_unitSize = 1;
    DecodedDocument m_result;
};

} // namespace

// `pending` counts the continuation bytes still owed. 0xE2 0x82 0xAC sets it to 2 and brings it
// back to 0, so the text passes. An ANSI 0xE9 before a space fails, because it asks for two bytes
// and the space lacks the top bit. Plain ASCII passes, and so does empty input.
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
            // 0x80 to 0xBF land here too and are taken as leads of one byte.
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
