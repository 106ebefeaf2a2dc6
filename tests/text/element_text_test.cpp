/*
 * Checks how the content of an element becomes the string a caller receives: comments and
 * processing instructions vanish, CDATA is taken literally and references are decoded. Most cases
 * open a small document in a CXmlReader and let test::sectionKeyText walk from the root through S
 * to K before reading the text. The last test calls decodeReferences on its own, without a reader.
 */
#include "common/text/element_text.h"
#include "common/text/xml_reader.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

namespace vexa {
namespace {

TEST(ChildText, ContentWhiteSpaceMarkupAndReferences) {
    struct Case {
        const char* content;
        std::u16string expected;
    };
    // White space alone is kept when it is the whole content, but " <!-- c --> " gives nothing,
    // because there the blanks are split by a comment. A reference that cannot be decoded stays as
    // written, ampersand and semicolon included.
    const Case cases[] = {
        {"  Text  ", u"  Text  "},
        {"\n  Text\r\n", u"\n  Text\r\n"},
        {"   ", u"   "},
        {"", u""},
        {"<!-- c --> Text", u" Text"},
        {" <!-- c --> ", u""},
        {"a<?pi?>b", u"ab"},
        {"a<![CDATA[&amp;<b>]]>c", u"a&amp;<b>c"},
        {"<![CDATA[ ]]>", u" "},
        {"x &amp; <!-- c -->y", u"x & y"},
        {"&amp;lt;", u"&lt;"},
        {"&lt;&gt;&quot;&apos;&amp;", u"<>\"'&"},
        {"&foo;", u"&foo;"},
        {"& x", u"& x"},
        {"& x;", u"& x;"},
        {"&;", u"&;"},
        {"&#65;&#x41;&#X41;&#065;", u"AAAA"},
        {"&#x1F600;", u"\U0001F600"},
        {"&#128512;", u"\U0001F600"},
        {"&#x10FFFF;", u"\U0010FFFF"},
        {"&auml;&Auml;&AUML;&aUML;", u"\u00E4\u00C4\u00C4\u00C4"},
        {"&dagger;&Dagger;&DAGGER;", u"\u2020\u2021\u2021"},
        {"&prime;&Prime;", u"\u2032\u2033"},
        {"&AMP;&Amp;&NBSP;&Copy;", u"&&\u00A0\u00A9"},
        {"&#0;&#x0;", u"&#0;&#x0;"},
        {"&#x110000;&#1114112;&#xFFFFFFF;", u"&#x110000;&#1114112;&#xFFFFFFF;"},
        {"&#xD800;&#xDFFF;", u"&#xD800;&#xDFFF;"},
        {"&#-65;&#;&#x;&#12a;&#xG;", u"&#-65;&#;&#x;&#12a;&#xG;"},
        {"&thetasym;", u"\u03D1"},
        {"&#x0010FFFF;", u"&#x0010FFFF;"},
        {"&abcdefghij;", u"&abcdefghij;"},
        {"&\xC3\xA4uml;", u"&\u00E4uml;"},
        {"x&amp", u"x&amp"},
        {"x&", u"x&"},
        {"&&amp;", u"&&"},
    };
    for (const Case& c : cases) {
        CXmlReader reader;
        const std::string document = std::string("<R><S><K>") + c.content + "</K></S></R>";
        ASSERT_TRUE(reader.openBytes(document)) << document << ": " << reader.errorText();
        const std::u16string text = test::sectionKeyText(reader);
        EXPECT_EQ(test::utf8(text), test::utf8(c.expected)) << c.content;
        // A code point above U+FFFF must come out as a surrogate pair, and a reference such as
        // &#xD800; must not leave half a pair in the text.
        EXPECT_TRUE(test::isValidUtf16(text)) << c.content;
    }
}

TEST(ChildText, ElementsWithChildrenAndEmptyElementsHaveNoText) {
    // A child on either side of the text is enough to make the text empty.
    for (const char* document : {"<R><S><K><X/>Text</K></S></R>", "<R><S><K>Text<X>x</X></K></S></R>",
                                 "<R><S><K/></S></R>", "<R><S><K a='v' /></S></R>"}) {
        CXmlReader reader;
        ASSERT_TRUE(reader.openBytes(document)) << document;
        EXPECT_EQ(test::sectionKeyText(reader), u"") << document;
    }
}

TEST(ChildText, NoSelectedChildGivesEmptyText) {
    CXmlReader reader;
    EXPECT_EQ(reader.ChildText(), u"");
    // Opening a document selects no child, so the text stays empty until FindChild succeeds.
    ASSERT_TRUE(reader.openBytes("<R><K>t</K></R>"));
    EXPECT_EQ(reader.ChildText(), u"");
}

TEST(DecodeReferences, DecodesOneLevelAndLeavesTheRestAsWritten) {
    // The leading "&amp;" becomes "&" and the remaining "amp;" is copied, so the result is not
    // scanned a second time.
    EXPECT_EQ(decodeReferences(u"&amp;amp;"), u"&amp;");
    EXPECT_EQ(decodeReferences(u"a&lt;b&gt;c"), u"a<b>c");
    EXPECT_EQ(decodeReferences(u"&lt"), u"&lt");
}

} // namespace
} // namespace vexa
