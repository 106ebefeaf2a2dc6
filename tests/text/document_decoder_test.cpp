/*
 * Checks how a document's bytes become UTF-16 text and how the decoder describes its choice in a
 * summary. A byte order mark decides first, then a declaration at the start or an HTML meta
 * element in the head. Without these, a leading "<" means UTF-8, and other content goes through
 * passesUtf8Check, with the ANSI code page as the fallback. The tests compare the text and the
 * summary, so a right text reached by a wrong path also fails.
 */
#include "common/text/document_decoder.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vexa {
namespace {

// Writes the low byte of each unit first and adds no byte order mark, so the cases can test text
// with and without one.
std::string utf16le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The counterpart with the high byte first.
std::string utf16be(std::u16string_view text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

class DocumentDecoder : public ::testing::Test {
protected:
    // A value inherited from the environment would change the results that rely on the default
    // code page 1252.
    void SetUp() override { unsetenv("VEXA_ANSI_CODE_PAGE"); }
};

TEST_F(DocumentDecoder, EncodingDetectionAndReadSummary) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string text;
        std::string summary;
    };
    const std::u16string umlaut = u"<a>\u00E4</a>";
    // The first length counts the input after the mark, in bytes for UTF-8 and in units for
    // UTF-16. In the first case 3 + 2 + 4 = 9 bytes give 8 units, as the umlaut takes two bytes.
    // Zeros are counted before they are dropped. UTF-16LE without a mark begins with the byte "<"
    // and is taken for UTF-8 at once, whereas UTF-16BE begins with a zero and has to pass the
    // check. Both then lose 8 of their 16 bytes.
    const Case cases[] = {
        {"UTF-8 mark, not part of the text", "\xEF\xBB\xBF<a>\xC3\xA4</a>", umlaut,
         "UTF-8 BOM + length 9 to 8 wide chars "},
        {"UTF-8 mark wins over a declaration", "\xEF\xBB\xBF<?xml encoding='koi8-r'?><a>\xC3\xA4</a>",
         u"<?xml encoding='koi8-r'?>" + umlaut, "UTF-8 BOM + length 34 to 33 wide chars "},
        {"UTF-16LE mark", "\xFF\xFE" + utf16le(umlaut), umlaut, "UTF-16LE BOM + length 8 "},
        {"UTF-16BE mark", "\xFE\xFF" + utf16be(umlaut), umlaut, "UTF-16BE BOM + length 8 endian swap "},
        {"UTF-16 zero units dropped", "\xFF\xFE" + utf16le(std::u16string(u"<a>\0</a>", 8)), u"<a></a>",
         "UTF-16LE BOM + length 8 (1 nulls removed) "},
        {"no mark, '<' first: UTF-8 even for ANSI bytes", "<a>\xE4</a>", u"<a>\uFFFD</a>",
         "UTF-8 length 8 to 8 wide chars "},
        {"white space first, not UTF-8: ANSI code page", " <a>\xE4</a>", u" " + umlaut,
         "ANSI length 9 (used UTF-8 detection) to 9 wide chars "},
        {"white space first, passes the check: UTF-8", " <a>\xC3\xA4</a>", u" " + umlaut,
         "UTF-8 length 10 (used UTF-8 detection) to 9 wide chars "},
        {"declared encoding", "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xE0</a>",
         u"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\u0430</a>", "windows-1251 length 53 to 53 wide chars "},
        {"declared name is case-insensitive", "<?XML encoding='Iso-8859-5'?><a>\xD0</a>",
         u"<?XML encoding='Iso-8859-5'?><a>\u0430</a>", "Iso-8859-5 length 37 to 37 wide chars "},
        {"unknown declared name: ANSI code page", "<?xml encoding=\"no-such\"?><a>\xE4</a>",
         u"<?xml encoding=\"no-such\"?>" + umlaut, "no-such length 34 to 34 wide chars "},
        {"declaration without encoding: UTF-8", "<?xml version='1.0'?><a>\xC3\xA4</a>",
         u"<?xml version='1.0'?>" + umlaut, "UTF-8 length 30 to 29 wide chars "},
        {"declaration after the first tag is not read", "<a><?xml encoding='koi8-r'?>\xC3\xA4</a>",
         u"<a><?xml encoding='koi8-r'?>\u00E4</a>", "UTF-8 length 34 to 33 wide chars "},
        {"HTML meta charset",
         "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset = koi8-r\"></head>\xC1</html>",
         u"<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset = koi8-r\"></head>\u0430</html>",
         "koi8-r length 97 to 97 wide chars "},
        {"HTML meta after the head is not read",
         "<html><head></head><meta http-equiv='Content-Type' content='charset=koi8-r'>\xC3\xA4</html>",
         u"<html><head></head><meta http-equiv='Content-Type' content='charset=koi8-r'>\u00E4</html>",
         "UTF-8 length 85 to 84 wide chars "},
        {"UTF-16LE without mark, ASCII only", utf16le(u"<a>x</a>"), u"<a>x</a>",
         "UTF-8 length 16 (8 nulls removed) to 8 wide chars "},
        {"UTF-16BE without mark, ASCII only", utf16be(u"<a>x</a>"), u"<a>x</a>",
         "UTF-8 length 16 (8 nulls removed) (used UTF-8 detection) to 8 wide chars "},
        {"empty file", "", u"", "ANSI 0 length "},
        {"mark only", "\xFE\xFF", u"", "UTF-16BE BOM + 0 length "},
        {"odd byte of a UTF-16 file ignored",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         u"a", "UTF-16LE BOM + length 1 "},
    };
    for (const Case& c : cases) {
        const DecodedDocument decoded = decodeDocument(c.bytes);
        // Both sides are turned into UTF-8 so that a failure prints readable text.
        EXPECT_EQ(test::utf8(decoded.text.view()), test::utf8(c.text)) << c.name;
        EXPECT_EQ(decoded.summary, c.summary) << c.name;
    }
}

TEST_F(DocumentDecoder, ConfiguredAnsiCodePageConvertsUndeclaredBytes) {
    setenv("VEXA_ANSI_CODE_PAGE", "1251", 1);
    // The leading blank matters: with "<" as the first byte the text would be read as UTF-8, and
    // E0 would become a replacement character instead of U+0430.
    EXPECT_EQ(decodeDocument(" <a>\xE0</a>").text.view(), u" <a>\u0430</a>");
    // SetUp clears the variable for this fixture only, and other tests may run in the same
    // process.
    unsetenv("VEXA_ANSI_CODE_PAGE");
}

TEST_F(DocumentDecoder, LoneSurrogatesOfAUtf16FileAreReplaced) {
    // The "x" separates the high surrogate from the low one, so they do not form a pair and each
    // is replaced on its own.
    const std::u16string text{u'<', u'a', u'>', 0xD800, u'x', 0xDC00, u'<', u'/', u'a', u'>'};
    const DecodedDocument decoded = decodeDocument("\xFF\xFE" + utf16le(text));
    EXPECT_EQ(decoded.text.view(), u"<a>\uFFFDx\uFFFD</a>");
}

TEST_F(DocumentDecoder, Utf32DeclarationNeverReadsOutOfRange) {
    // The declaration promises four bytes per character, but the bytes hold one. The resulting
    // text is left open, and only its being well-formed UTF-16 is required.
    const DecodedDocument decoded = decodeDocument("<?xml encoding='UTF-32'?><a>x</a>");
    EXPECT_TRUE(test::isValidUtf16(decoded.text.view()));
}

TEST(Utf8Check, IsLenientAboutContinuationBytes) {
    struct Case {
        std::string bytes;
        bool passes;
    };
    // The lead byte tells how many bytes must follow, and each of them needs its top bit set. C3
    // announces one: C4 has the bit and passes, "a" does not. E2 announces two, but only 82
    // follows, so the check fails at the end of the text. F8 is refused although four continuation
    // bytes follow it.
    const Case cases[] = {
        {"plain", true},
        {"\xC3\xA4", true},
        {"\xC3\xC4", true}, // only the top bit of a continuation byte is examined
        {"\xC3"
         "a",
         false},
        {"\xE2\x82", false},
        {"\xF0\x9F\x98\x80", true},
        {"\xF8\x80\x80\x80\x80", false},
        {"\x80\x80", true}, // a stray continuation byte announces one more
    };
    for (const Case& c : cases) {
        // The bytes may not be valid UTF-8, so they are converted there and back to get a message
        // that can be printed.
        EXPECT_EQ(passesUtf8Check(c.bytes), c.passes) << test::utf8(test::u16(c.bytes));
    }
}

} // namespace
} // namespace vexa
