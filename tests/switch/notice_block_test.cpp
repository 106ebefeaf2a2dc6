/*
 * Pins the notice block down to single bytes, then the wording of the text that goes into it. The
 * block tests call makeNoticeBlock and read the result back by offset through two small helpers,
 * so they check the layout itself and not a struct that describes it. The last test covers
 * formatNoticeText alone, without a block.
 */
#include "common/messages/notice_block.h"
#include "lookout/notice_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vexa {
namespace {

// Copies the bytes instead of casting the pointer, so the offset needs no alignment; the value is
// read in the machine's own byte order.
std::uint32_t wordAt(const NoticeBytes& bytes, std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// The caller must keep offset + 2 * units within the block, because nothing is checked here.
std::u16string textAt(const NoticeBytes& bytes, std::size_t offset, std::size_t units) {
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), bytes.data() + offset, units * 2);
    return text;
}

TEST(NoticeBlock, HoldsTheTextTheFixedValuesAndTheFontAtTheirOffsets) {
    const NoticeBytes bytes = makeNoticeBlock(u"Profile 03  Layer2");
    // An assertion that ends the test, because the reads below reach up to byte 1043.
    ASSERT_EQ(bytes.size(), 1044u);
    // 18 characters and the terminator make 19 units, or 38 bytes, which is where the first check
    // for zeros begins.
    EXPECT_EQ(textAt(bytes, 0, 19), std::u16string(u"Profile 03  Layer2") + u'\0');
    EXPECT_EQ(wordAt(bytes, 512), 0u);
    EXPECT_EQ(wordAt(bytes, 516), 3000u);
    EXPECT_EQ(wordAt(bytes, 520), 0u);
    // Red 0x00, green 0xA0, blue 0xFF, in that byte order.
    EXPECT_EQ(std::to_integer<int>(bytes[524]), 0x00);
    EXPECT_EQ(std::to_integer<int>(bytes[525]), 0xA0);
    EXPECT_EQ(std::to_integer<int>(bytes[526]), 0xFF);
    EXPECT_EQ(std::to_integer<int>(bytes[527]), 0x00);
    EXPECT_EQ(wordAt(bytes, 528), 30u);
    // Six units from 532 end at 544, the start of the second check for zeros.
    EXPECT_EQ(textAt(bytes, 532, 6), std::u16string(u"Arial") + u'\0');
    // Everything after the texts' terminators is zero.
    for (std::size_t offset = 38; offset < 512; ++offset) {
        ASSERT_EQ(std::to_integer<int>(bytes[offset]), 0) << "offset " << offset;
    }
    for (std::size_t offset = 544; offset < 1044; ++offset) {
        ASSERT_EQ(std::to_integer<int>(bytes[offset]), 0) << "offset " << offset;
    }
}

TEST(NoticeBlock, CutsTheTextTo255CharactersWithoutSplittingAPair) {
    // The emoji takes two UTF-16 units. After 254 letters its first half would be unit 255 and its
    // second half would be cut off, so the whole pair is dropped and 254 letters remain.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"exactly 255", std::u16string(255, u'x'), std::u16string(255, u'x')},
        {"300 cut to 255", std::u16string(300, u'y'), std::u16string(255, u'y')},
        {"pair across the cut", std::u16string(254, u'z') + u"\U0001F600" + u"tail", std::u16string(254, u'z')},
        {"empty", u"", u""},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const NoticeBytes bytes = makeNoticeBlock(testCase.text);
        const std::u16string field = textAt(bytes, 0, 256);
        EXPECT_EQ(field.substr(0, field.find(u'\0')), testCase.expected);
        // Even the longest text leaves the last of the 256 units as terminator.
        EXPECT_EQ(field[255], u'\0');
    }
}

TEST(NoticeText, FormatsProfileInTwoDigitsTwoBlanksAndTheLayer) {
    // The "Ebene " row brings its own trailing blank: none is added between the layer word and its
    // number.
    const struct {
        std::u16string profileWord;
        std::uint32_t profile;
        std::u16string layerWord;
        std::uint32_t layer;
        std::u16string expected;
    } cases[] = {
        {u"Profile", 3, u"Layer", 2, u"Profile 03  Layer2"},
        {u"Profile", 10, u"Layer", 3, u"Profile 10  Layer3"},
        {u"Profil", 1, u"Ebene ", 1, u"Profil 01  Ebene 1"},
        {u"", 5, u"", 1, u" 05  1"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(formatNoticeText(testCase.profileWord, testCase.profile, testCase.layerWord, testCase.layer),
                  testCase.expected);
    }
}

} // namespace
} // namespace vexa
