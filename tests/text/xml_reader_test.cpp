#include "common/text/xml_reader.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

// The parse error follows the read summary, which for these ASCII documents ends in "wide chars ".
std::string parseError(const CXmlReader& reader) {
    const std::string& text = reader.errorText();
    const std::string marker = "wide chars ";
    const std::size_t at = text.find(marker);
    // Without the marker, as when a file could not be read, the whole text is returned.
    return at == std::string::npos ? text : text.substr(at + marker.size());
}

TEST(XmlReader, RefusesDocumentsThatAreNotWellFormedWithTheFirstError) {
    struct Case {
        const char* document;
        const char* error;
    };
    const Case cases[] = {
        {"<R>", "Element 'R' at offset 0 not ended"},
        {"<R><A><B></R>", "End tag 'R' at offset 10 does not match start tag 'B' at offset 6"},
        {"<A><B></A>", "End tag 'A' at offset 7 does not match start tag 'B' at offset 3"},
        {"<A></B></A>", "No start tag for end tag 'B' at offset 3"},
        {"<A/><B/>", "Root element has sibling"},
        {"<!-- only a comment -->", "No root element"},
        {" \r\n\t", "No root element"},
        {"<R><1/></R>", "Incorrect tag name character at offset 3"},
        {"<R>< R/></R>", "Incorrect tag name character at offset 3"},
        {"<R><!x></R>", "Incorrect ! tag at offset 3"},
        {"<R><!-x></R>", "Incorrect comment tag at offset 3"},
        {"<R><![X[></R>", "Incorrect tag at offset 3"},
        {"<R><!-- x</R>", "Comment at offset 3 unterminated"},
        {"<R><![CDATA[x</R>", "CDATA Section at offset 3 unterminated"},
        // Only the whole opener opens a section: a broken one must not skip characters (here into a
        // surrogate pair) nor give the text after it.
        {"<R><MAIN><NAME><![CXXXX\xF0\x9F\x98\x80Z]]></NAME></MAIN></R>", "Incorrect tag at offset 15"},
        {"<R><![CDATAX]]></R>", "Incorrect tag at offset 3"},
        {"<R><![cdata[x]]></R>", "Incorrect tag at offset 3"},
        {"<R><![CDA", "tag at offset 3 unterminated"},
        {"<R><?pi x</R>", "Processing instruction at offset 3 unterminated"},
        {"<R a=\"x></R>", "Element tag at offset 0 unterminated"},
        {"<R></R", "Element end tag at offset 3 unterminated"},
        {"<!DOCTYPE R [<!ELEMENT R ANY>", "Doctype at offset 0 unterminated"},
        {"<!DOCTYPE R [<!X>]><R/>", "Incorrect ! tag at offset 13"},
        {"<!DOCTYPE R [<![CDATA[x]]>]><R/>", "Incorrect ! tag at offset 13"},
        {"<!DOCTYPE R [<!-x>]><R/>", "Incorrect comment tag at offset 13"},
        {"<R><!ELEMENT x", "tag at offset 3 unterminated"},
        {"<R>x<", "tag at offset 4 unterminated"},
        {"<R><1></S>", "Incorrect tag name character at offset 3"},
        {"<A x=1/>", "Element 'A' at offset 0 not ended"},
        {"<R><a></R>", "End tag 'R' at offset 7 does not match start tag 'a' at offset 3"},
        {"<R></r>", "No start tag for end tag 'r' at offset 3"},
    };
    for (const Case& c : cases) {
        CXmlReader reader;
        EXPECT_FALSE(reader.openBytes(c.document)) << c.document;
        EXPECT_EQ(parseError(reader), c.error) << c.document;
    }
}

TEST(XmlReader, AcceptsWellFormedDocuments) {
    // A ">" inside quotes or a comment does not end the surrounding tag or doctype. In "<A
    // x=1/></A>" and "<R x="a"y/></R>" the slash does not close the element, which is why the end
    // tags are needed. Text after the root and a bare "&" are accepted too.
    const char* const documents[] = {
        "<R/>",
        "<?xml version='1.0'?>\n<!-- before --><R></R><!-- after -->\n<?pi after?>",
        "<!DOCTYPE R [<!ENTITY e \"a>b\"><!-- > --><?p > ?><!ATTLIST R a CDATA '>'>]><R/>",
        "<R a='>' b=\"/>\" c = \"x\"/>",
        "<R><![CDATA[<x></y>]]></R>",
        "<A x=1/></A>",
        "<R>text & more > </R>x",
        "<R><a/><b></b><a>t</a></R>",
        "<:R><_b/></:R>",
        "<\u00E4>x</\u00E4>",
        "<R><!ELEMENT x></R>",
        "<R x=\"a\"y/></R>",
    };
    for (const char* document : documents) {
        CXmlReader reader;
        EXPECT_TRUE(reader.openBytes(document)) << document << ": " << reader.errorText();
    }
}

TEST(XmlReader, ErrorTextIsTheReadSummaryFollowedByTheError) {
    CXmlReader reader;
    EXPECT_FALSE(reader.openBytes("<R>"));
    EXPECT_EQ(reader.errorText(), "UTF-8 length 3 to 3 wide chars Element 'R' at offset 0 not ended");
    EXPECT_TRUE(reader.openBytes("<R/>"));
    // The summary stays after a successful open, so callers must go by the returned bool and not
    // by whether errorText is empty.
    EXPECT_EQ(reader.errorText(), "UTF-8 length 4 to 4 wide chars ");
}

TEST(XmlReader, UnreadableFileGivesTheSystemMessage) {
    CXmlReader reader;
    EXPECT_FALSE(reader.OpenDocument("/nonexistent/Strings.xml"));
    // The file was never decoded, so the system message stands alone, without a read summary.
    EXPECT_EQ(reader.errorText(), "No such file or directory");
    EXPECT_FALSE(reader.OpenDocument("/"));
    EXPECT_EQ(reader.errorText(), "Is a directory");
    // An empty name matches any child, so failure here shows that there is nothing to navigate.
    EXPECT_FALSE(reader.FindChild(u""));
}

TEST(XmlReader, OffsetsCountUtf16Units) {
    CXmlReader reader;
    EXPECT_FALSE(reader.openBytes("<R>\xF0\x9F\x98\x80<A></R>"));
    // "<R>" takes 3 units and the emoji a surrogate pair, so A starts at 5. Counting UTF-8 bytes
    // would give 7 and counting code points 4.
    EXPECT_NE(reader.errorText().find("does not match start tag 'A' at offset 5"), std::string::npos)
        << reader.errorText();
}

TEST(XmlReader, FindChildSelectsTheNextMatchAfterTheSelectedChild) {
    CXmlReader reader;
    ASSERT_TRUE(reader.openBytes("<R><K>1</K><X>x</X><K>2</K></R>"));
    ASSERT_TRUE(reader.FindChild(u"K"));
    EXPECT_EQ(reader.ChildText(), u"1");
    ASSERT_TRUE(reader.FindChild(u"K"));
    EXPECT_EQ(reader.ChildText(), u"2");
    // A failed search leaves the selection where it was, so the second K can still be read.
    EXPECT_FALSE(reader.FindChild(u"K"));
    EXPECT_EQ(reader.ChildText(), u"2");
    // The search covers the children of the root, not the root itself.
    EXPECT_FALSE(reader.FindChild(u"R"));
}

TEST(XmlReader, NamesMatchExactlyUpToTheTagNameEnd) {
    struct Case {
        const char* document;
        std::u16string_view name;
        bool found;
    };
    // Both the wanted name and the name in the document are cut at the first character that ends a
    // tag name, so "K x" and "K[1]" look for K, and the element K"x is found as K. What remains
    // must be equal: K does not match KEY in either direction. An empty name takes the next child
    // whatever it is called.
    const Case cases[] = {
        {"<R><K a='1'>t</K></R>", u"K", true}, {"<R><K>t</K></R>", u"k", false},  {"<R><KEY>t</KEY></R>", u"K", false},
        {"<R><K>t</K></R>", u"KEY", false},    {"<R><K>t</K></R>", u"K x", true}, {"<R><K>t</K></R>", u"K[1]", true},
        {"<R><K>t</K></R>", u"Kx", false},     {"<R><K>t</K></R>", u"", true},    {"<R><K\"x>t</K\"x></R>", u"K", true},
    };
    for (const Case& c : cases) {
        CXmlReader reader;
        ASSERT_TRUE(reader.openBytes(c.document)) << c.document;
        EXPECT_EQ(reader.FindChild(c.name), c.found) << c.document << " " << test::utf8(c.name);
    }
}

TEST(XmlReader, EnterChildWithoutSelectionRestartsAtTheFirstElementOfTheParent) {
    CXmlReader reader;
    EXPECT_FALSE(reader.EnterChild());
    ASSERT_TRUE(reader.openBytes("<R><S><K><K>inner</K></K></S></R>"));
    // After opening, no child is selected yet, so there is nothing to enter.
    EXPECT_FALSE(reader.EnterChild());
    ASSERT_TRUE(reader.FindChild(u"S"));
    ASSERT_TRUE(reader.EnterChild());
    // S is current and nothing is selected: entering makes S the parent with no current element, so
    // the next search starts from S's first element, the outer K, and finds the inner one.
    ASSERT_TRUE(reader.EnterChild());
    ASSERT_TRUE(reader.FindChild(u"K"));
    EXPECT_EQ(reader.ChildText(), u"inner");
}

TEST(XmlReader, OpeningAgainReplacesTheDocumentAndResetsNavigation) {
    CXmlReader reader;
    ASSERT_TRUE(reader.openBytes("<R><S><K>old</K></S></R>"));
    ASSERT_TRUE(reader.FindChild(u"S"));
    ASSERT_TRUE(reader.openBytes("<R><S><K>new</K></S></R>"));
    // If the earlier selection of S survived, the search for S would begin after it and the helper
    // would return "(not found)".
    EXPECT_EQ(test::sectionKeyText(reader), u"new");
}

// Navigation still works on a refused document. A is never ended, so B and C count as children of
// R that follow A, and can be found while A is selected.
TEST(XmlReader, ElementsNotEndedGiveTheirChildrenToTheirParent) {
    CXmlReader reader;
    EXPECT_FALSE(reader.openBytes("<R><A><B/><C/></R>"));
    ASSERT_TRUE(reader.FindChild(u"A"));
    EXPECT_TRUE(reader.FindChild(u"B"));
    EXPECT_TRUE(reader.FindChild(u"C"));
}

TEST(XmlReader, ElementIndexStartsAtOneEntryPer64CharactersAndGrowsByHalf) {
    for (const std::size_t elements : {std::size_t{3}, std::size_t{500}, std::size_t{70000}}) {
        std::string document = "<R>";
        for (std::size_t i = 0; i < elements; ++i) {
            document += "<a/>";
        }
        document += "</R>";
        CXmlReader reader;
        ASSERT_TRUE(reader.openBytes(document));
        // The index holds one entry for each a element, one for the root and one more.
        const std::size_t used = elements + 2;
        std::size_t capacity = document.size() / 64 + 8;
        // Replays the growth: an append to a full index first adds half its size. With 3 elements
        // the document has 19 characters, so the capacity is 0 + 8 and never grows. With 500 it
        // has 2007, giving 31 + 8 = 39, then 58, 87, 130, 195, 292, 438 and 657, which holds the
        // 502 entries.
        for (std::size_t size = 1; size < used; ++size) {
            if (size == capacity) {
                capacity = size + size / 2;
            }
        }
        EXPECT_EQ(reader.elementIndex().size(), used);
        EXPECT_EQ(reader.elementIndex().capacity(), capacity) << elements;
    }
}

TEST(XmlReader, NavigationWorksAcrossIndexBlocks) {
    std::string document = "<R>";
    // S comes after 70000 siblings, so its position does not fit in 16 bits and a shortened link
    // would lead to the wrong element.
    for (int i = 0; i < 70000; ++i) {
        document += "<a/>";
    }
    document += "<S><K>last</K></S></R>";
    CXmlReader reader;
    ASSERT_TRUE(reader.openBytes(document));
    EXPECT_EQ(test::sectionKeyText(reader), u"last");
}

} // namespace
} // namespace vexa
