/*
 * Checks the conversions between bytes and UTF-16 and the table that maps charset names to code
 * pages. The first tests cover UTF-8 and the system converter, including ill-formed input, and the
 * later ones the choice of a code page by name. Both parts meet in the ANSI code page, which
 * VEXA_ANSI_CODE_PAGE can change and which is the answer for names that are not known. Tests that
 * depend on this variable clear it first.
 */
#include "common/text/charset_table.h"
#include "platform/text/code_page.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace vexa {
namespace {

TEST(Utf8ToUtf16, IllFormedSequencesBecomeOneReplacementPerMaximalPart) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u16string expected;
    };
    // A replacement covers the longest start of a valid sequence. E2 82 could still become a
    // character, so the cut pair gives one replacement. After E0 the byte 80 is not allowed, so E0
    // 80 80 gives three, and F4 90 80 80 gives four for the same reason. The eleven letters of the
    // first case fill one block of eight bytes and leave three over.
    const Case cases[] = {
        {"ascii across the eight-byte fast path", "abcdefghijk", u"abcdefghijk"},
        {"two, three and four bytes", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E4\u20AC\U0001F600"},
        {"overlong two-byte form", "\xC0\x80", u"\uFFFD\uFFFD"},
        {"overlong three-byte form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"sequence cut by the end", "a\xE2\x82", u"a\uFFFD"},
        {"sequence cut by ascii", "\xE2\x82z", u"\uFFFDz"},
        {"lone continuation bytes", "\x80\xBFx", u"\uFFFD\uFFFDx"},
        {"zero byte kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::utf8ToUtf16(c.bytes), c.expected) << c.name;
    }
}

TEST(Utf16ToUtf8, PairsJoinAndLoneSurrogatesBecomeReplacement) {
    EXPECT_EQ(platform::utf16ToUtf8(u"\u00E4\U0001F600"), "\xC3\xA4\xF0\x9F\x98\x80");
    // The "x" keeps the two surrogates from forming a pair, so each becomes U+FFFD, which is EF BF
    // BD in UTF-8.
    EXPECT_EQ(platform::utf16ToUtf8(std::u16string{0xD800, u'x', 0xDC00}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
}

TEST(CodePages, ConvertThroughTheSystemConverter) {
    struct Case {
        unsigned codePage;
        std::string bytes;
        std::u16string expected;
    };
    // The same Cyrillic letter U+0430 is E0, D0 or C1 depending on the code page, so a mix-up of
    // the three would show. 65000 is UTF-7, and 1200 and 1201 are UTF-16 in little-endian and
    // big-endian order. Their strings carry a length because of the zero byte.
    const Case cases[] = {
        {1252, "\x80\xE4", u"\u20AC\u00E4"}, {1251, "\xE0", u"\u0430"},           {28595, "\xD0", u"\u0430"},
        {20866, "\xC1", u"\u0430"},          {932, "\x82\xA0", u"\u3042"},        {936, "\xC4\xE3", u"\u4F60"},
        {949, "\xB0\xA1", u"\uAC00"},        {950, "\xA4\xA4", u"\u4E2D"},        {65000, "+AOQ-", u"\u00E4"},
        {1200, std::string("A\0", 2), u"A"}, {1201, std::string("\0A", 2), u"A"}, {20127, "abc", u"abc"},
    };
    for (const Case& c : cases) {
        const auto text = platform::toUtf16(c.codePage, c.bytes);
        // Stops here when the code page is not available, as the value is read on the next line.
        ASSERT_TRUE(text.has_value()) << c.codePage;
        EXPECT_EQ(*text, c.expected) << c.codePage;
    }
}

TEST(CodePages, InvalidBytesBecomeReplacementAndNothingIsLost) {
    // 82 opens a two-byte character in code page 932, and the text ends before the second byte.
    EXPECT_EQ(platform::toUtf16(932, "a\x82"), u"a\uFFFD");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(platform::toUtf16(20127, "a\xFF"
                                       "b"),
              u"a\uFFFDb");
    // Lone surrogates coming out of a UTF-16 code page are not passed on.
    const auto wide = platform::toUtf16(1200, std::string("\x00\xD8\x41\x00", 4));
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(test::isValidUtf16(*wide));
}

TEST(CodePages, UnknownCodePageIsNotConverted) {
    EXPECT_FALSE(platform::toUtf16(12345, "abc").has_value());
    EXPECT_FALSE(platform::isCodePageAvailable(50000));
}

TEST(CodePages, AnsiCodePageIs1252UnlessConfigured) {
    unsetenv("VEXA_ANSI_CODE_PAGE");
    EXPECT_EQ(platform::systemAnsiCodePage(), 1252u);
    // The variable is changed after a first call, so the value must not be kept from that call.
    setenv("VEXA_ANSI_CODE_PAGE", "1251", 1);
    EXPECT_EQ(platform::systemAnsiCodePage(), 1251u);
    // The first value is a number without a converter. The others are not plain numbers, and
    // "1251x" shows that a valid beginning is not enough.
    for (const char* bad : {"12345", "cp1251", "", "1251x"}) {
        setenv("VEXA_ANSI_CODE_PAGE", bad, 1);
        EXPECT_EQ(platform::systemAnsiCodePage(), 1252u) << bad;
    }
    // The environment belongs to the whole process, so the variable must not be left behind for
    // other tests.
    unsetenv("VEXA_ANSI_CODE_PAGE");
}

TEST(CharsetTable, Holds254LowerCaseNamesFor116CodePages) {
    // Sets count distinct values: several names share one code page, which is why there are far
    // fewer code pages than names.
    std::set<std::u16string_view> names;
    std::set<unsigned> codePages;
    for (const CharsetName& entry : charsetTable()) {
        names.insert(entry.name);
        codePages.insert(entry.codePage);
        // The names have to be stored without capital letters A to Z. The next test looks them up
        // in mixed case.
        for (const char16_t c : entry.name) {
            EXPECT_FALSE(c >= u'A' && c <= u'Z') << test::utf8(entry.name);
        }
    }
    EXPECT_EQ(names.size(), 254u);
    EXPECT_EQ(codePages.size(), 116u);
}

TEST(CharsetTable, TellingNamesGiveTheirCodePagesIgnoringCase) {
    struct Case {
        const char16_t* name;
        unsigned codePage;
    };
    // The UTF-32 names at the end are written in capitals only, because case does matter there:
    // the next test expects "utf-32" to give the ANSI code page.
    const Case cases[] = {
        {u"utf-8", 65001},
        {u"UTF-8", 65001},
        {u"Utf-8", 65001},
        {u"unicode-1-1-utf-8", 65001},
        {u"x-unicode-2-0-utf-8", 65001},
        {u"utf-16", 1200},
        {u"Unicode", 1200},
        {u"unicodeFFFE", 1201},
        {u"utf-7", 65000},
        {u"windows-1250", 1250},
        {u"Windows-1258", 1258},
        {u"ISO-8859-1", 28591},
        {u"latin1", 28591},
        {u"L1", 28591},
        {u"iso_8859-1", 28591},
        {u"IBM819", 28591},
        {u"cp819", 28591},
        {u"US-ASCII", 20127},
        {u"ascii", 20127},
        {u"iso646-us", 20127},
        {u"Shift_JIS", 932},
        {u"shift-jis", 932},
        {u"x-sjis", 932},
        {u"MS_Kanji", 932},
        {u"GB2312", 936},
        {u"gbk", 936},
        {u"chinese", 936},
        {u"CN-GB", 936},
        {u"ks_c_5601-1987", 949},
        {u"EUC-KR", 949},
        {u"korean", 949},
        {u"Big5", 950},
        {u"cn-big5", 950},
        {u"KOI8-R", 20866},
        {u"koi8-u", 21866},
        {u"EUC-JP", 51932},
        {u"ISO-2022-JP", 50220},
        {u"hz-gb-2312", 52936},
        {u"UTF-32", 65005},
        {u"UTF-32LE", 65005},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codePageOfEncoding(c.name), c.codePage) << test::utf8(c.name);
    }
}

TEST(CharsetTable, EmptyUnknownAndOverlongNamesGiveTheAnsiCodePage) {
    unsetenv("VEXA_ANSI_CODE_PAGE");
    // 5 letters and 95 blanks make a name of 100 characters. Neither these blanks nor the leading
    // one in " utf-8" are trimmed away to find the known name.
    const std::u16string longUtf8 = u"utf-8" + std::u16string(95, u' ');
    for (const std::u16string& name : {std::u16string(), std::u16string(u"no-such-charset"), std::u16string(u"utf-32"),
                                       std::u16string(u" utf-8"), longUtf8}) {
        EXPECT_EQ(codePageOfEncoding(name), 1252u) << test::utf8(name);
    }
}

// Being listed in the table does not mean that the system can convert a code page, so this asks
// the converter itself. 65005, which the UTF-32 names give, is not among those checked.
TEST(CharsetTable, EveryCodePageOfTheCommonEncodingsCanBeConverted) {
    for (const unsigned codePage :
         {37u,    437u,   850u,   866u,   874u,   932u,   936u,   949u,   950u,   1200u,  1201u,
          1250u,  1251u,  1252u,  1253u,  1254u,  1255u,  1256u,  1257u,  1258u,  20127u, 20866u,
          21866u, 28591u, 28592u, 28605u, 50220u, 50225u, 51932u, 51949u, 54936u, 65000u, 65001u}) {
        EXPECT_TRUE(platform::isCodePageAvailable(codePage)) << codePage;
    }
}

} // namespace
} // namespace vexa
