/*
 * Feeds the XML reader input that is empty, huge, cut off, deeply nested or wrongly encoded, and
 * checks that it answers with a refusal or with well-formed text. The first group goes through
 * files on disk, the second hands bytes directly to openBytes. Several inputs are sized so that
 * work growing with the square of the input would show as a very long run.
 */
#include "common/text/lang_text.h"
#include "common/text/xml_reader.h"
#include "tests/support/temp_environment.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vexa {
namespace {

class BadInput : public test::TempEnvironment {
protected:
    std::string path(const char* name) const { return (root() / name).string(); }
};

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    // Reserving the final size avoids repeated copying while a text of 100 MB grows.
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

TEST_F(BadInput, EmptyFileIsRefused) {
    test::writeFile(path("empty.xml"), "");
    CXmlReader reader;
    EXPECT_FALSE(reader.OpenDocument(path("empty.xml")));
    EXPECT_EQ(reader.errorText(), "ANSI 0 length Empty document");
}

TEST_F(BadInput, HundredMegabyteFileIsRead) {
    // The piece is 37 bytes long, so the division gives about 2.8 million elements. K2 stands
    // behind all of them, which makes the lookup pass the whole file.
    const std::string body = repeat("<K>some text of a key &amp; more</K>\n", 100 * 1024 * 1024 / 37);
    test::writeFile(path("big.xml"), "<R><S>" + body + "<K2>last</K2></S></R>");
    EXPECT_EQ(GetLangText(path("big.xml"), u"S", u"K2"), u"last");
}

TEST_F(BadInput, FileAboveTheSizeLimitIsRefusedWithoutReadingIt) {
    const std::string big = path("huge.xml");
    test::writeFile(big, "<R/>");
    // Grows the file to one byte above the limit without the test having to write its content.
    std::filesystem::resize_file(big, CXmlReader::MAX_FILE_SIZE + 1);
    CXmlReader reader;
    EXPECT_FALSE(reader.OpenDocument(big));
    EXPECT_EQ(reader.errorText(), "File too large");
}

// Opening a FIFO for reading normally waits for a writer. None exists here, so a reader that
// simply opened it would hang the test.
TEST_F(BadInput, FifoIsRefusedInsteadOfBlocking) {
    const std::string fifo = path("fifo.xml");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    CXmlReader reader;
    EXPECT_FALSE(reader.OpenDocument(fifo));
}

TEST(BadInputInMemory, HundredThousandNestingLevels) {
    constexpr std::size_t DEPTH = 100000;
    const std::string open = repeat("<a>", DEPTH);
    CXmlReader reader;
    EXPECT_TRUE(reader.openBytes(open + "x" + repeat("</a>", DEPTH)));
    ASSERT_TRUE(reader.FindChild(u"a"));
    // The "x" sits in the innermost element, and the outermost one has no text of its own.
    EXPECT_EQ(reader.ChildText(), u"");

    EXPECT_FALSE(reader.openBytes(open));
    // Each "<a>" takes 3 bytes, so the last of the 100000 starts at 299997 and the first byte
    // after them is at 300000.
    EXPECT_NE(reader.errorText().find("Element 'a' at offset 299997 not ended"), std::string::npos);

    // Stray end tags under deep nesting each find no open element without walking the whole stack.
    EXPECT_FALSE(reader.openBytes(open + repeat("</b>", DEPTH)));
    EXPECT_NE(reader.errorText().find("No start tag for end tag 'b' at offset 300000"), std::string::npos);

    // Here each end tag does find an open "a", but a "b" that was never closed lies in between.
    EXPECT_FALSE(reader.openBytes(open + repeat("<b></a>", DEPTH)));
}

TEST(BadInputInMemory, MillionAttributes) {
    // The closing bracket is left out on purpose: the first document adds it, and the second uses
    // the tag as it is to get an unterminated one.
    const std::string tag = "<R" + repeat(" a=\"1\"", 1000000);
    CXmlReader reader;
    EXPECT_TRUE(reader.openBytes("<X>" + tag + ">text</R></X>"));
    ASSERT_TRUE(reader.FindChild(u"R"));
    EXPECT_EQ(reader.ChildText(), u"text");
    EXPECT_FALSE(reader.openBytes(tag));
    EXPECT_NE(reader.errorText().find("Element tag at offset 0 unterminated"), std::string::npos);
}

TEST(BadInputInMemory, LoneSurrogatesNeverReachTheText) {
    // The length is given because the literal contains zero bytes. The two bytes 00 D8 in the
    // middle are the unit 0xD800 in little-endian order.
    const std::string utf16WithLoneHigh("\xFF\xFE<\0R\0>\0\x00\xD8<\0/\0R\0>\0", 18);
    const char* const documents[] = {
        "<R>\xED\xA0\x80</R>",
        "<R>&#xD800;&#xDC00;</R>",
        "<R>&#55296;</R>",
    };
    for (const std::string& document :
         {std::string(documents[0]), std::string(documents[1]), std::string(documents[2]), utf16WithLoneHigh}) {
        CXmlReader reader;
        ASSERT_TRUE(reader.openBytes(document)) << reader.errorText();
        EXPECT_TRUE(test::isValidUtf16(reader.documentText()));
    }
    CXmlReader reader;
    ASSERT_TRUE(reader.openBytes("<X><R>\xED\xA0\x80&#xD800;</R></X>"));
    ASSERT_TRUE(reader.FindChild(u"R"));
    // The three raw bytes become one replacement character each, while the numeric reference to a
    // surrogate stays in the text as written.
    EXPECT_EQ(reader.ChildText(), u"\uFFFD\uFFFD\uFFFD&#xD800;");
}

TEST(BadInputInMemory, ReferencesAtTheVeryEndOfTheText) {
    for (const char* document : {"<R>&", "<R>&amp", "<R>&amp;", "<R>&#x1F600", "<R>x</R>&#", "<R/>&lt;"}) {
        CXmlReader reader;
        // The result is ignored, since some of these documents may be refused. What counts is that
        // reading the text afterwards yields whole characters.
        reader.openBytes(document);
        reader.FindChild(u"");
        EXPECT_TRUE(test::isValidUtf16(reader.ChildText())) << document;
    }
}

TEST(BadInputInMemory, NavigationOnRefusedDocumentsIsSafe) {
    for (const char* document : {"", "<", "<R><A><B>", "</R>", "<R></R><S>", "<R><![CDATA[", "<!DOCTYPE"}) {
        CXmlReader reader;
        EXPECT_FALSE(reader.openBytes(document)) << document;
        // Four rounds are more than the three levels of the deepest document in the list.
        for (int step = 0; step < 4; ++step) {
            reader.FindChild(u"A");
            reader.EnterChild();
            reader.FindChild(u"");
            EXPECT_TRUE(test::isValidUtf16(reader.ChildText()));
        }
    }
}

} // namespace
} // namespace vexa
