/*
 * Feeds identifiers and raw bytes to readNotice and checks which of them become a Notice. The
 * input starts as a block from makeNoticeBlock; blockOf turns it into a struct whose fields a test
 * can spoil, and blockBytes turns that back into bytes. A wrong identifier, size or terminator
 * gets no notice at all, while a time or font size out of range is moved to the nearest bound.
 */
#include "common/messages/notice_block.h"
#include "osd/notice_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vexa::osd {
namespace {

std::vector<std::byte> blockBytes(const NoticeBlock& block) {
    std::vector<std::byte> bytes(sizeof(block));
    std::memcpy(bytes.data(), &block, sizeof(block));
    return bytes;
}

// Copies the bytes instead of casting the pointer, since a byte array need not be aligned for
// NoticeBlock.
NoticeBlock blockOf(std::u16string_view text) {
    const NoticeBytes bytes = makeNoticeBlock(text);
    NoticeBlock block;
    std::memcpy(&block, bytes.data(), sizeof(block));
    return block;
}

TEST(NoticeReader, ReadsTheBlockLookoutSends) {
    const NoticeBytes bytes = makeNoticeBlock(u"Profile 03  Layer2");
    const std::optional<Notice> notice = readNotice(0, bytes);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, QStringLiteral("Profile 03  Layer2"));
    // The caller gives makeNoticeBlock just the text; time, colour, font size and font are the
    // values it fills in itself.
    EXPECT_EQ(notice->showMs, 3000);
    EXPECT_EQ(notice->colour, QColor(0x00, 0xA0, 0xFF));
    EXPECT_EQ(notice->fontSize, 30);
    EXPECT_EQ(notice->fontName, QStringLiteral("Arial"));
}

TEST(NoticeReader, RefusesWhatIsNotANotice) {
    const std::vector<std::byte> good = blockBytes(blockOf(u"Profile 01  Layer1"));
    NoticeBlock unterminatedText = blockOf(u"");
    // Overwrites the whole array, terminator included, so a reader looking for the end of the text
    // would run past the field.
    std::fill(std::begin(unterminatedText.Text), std::end(unterminatedText.Text), u'x');
    NoticeBlock unterminatedFont = blockOf(u"Profile 01  Layer1");
    std::fill(std::begin(unterminatedFont.FontName), std::end(unterminatedFont.FontName), u'A');
    const struct {
        const char* name;
        std::uintptr_t identifier;
        std::vector<std::byte> data;
    } cases[] = {
        {"identifier 1", 1, good},
        {"one byte short", 0, {good.begin(), good.end() - 1}},
        {"one byte long", 0,
         [&] {
             auto longer = good;
             longer.push_back(std::byte{0});
             return longer;
         }()},
        {"empty", 0, {}},
        {"text without terminator", 0, blockBytes(unterminatedText)},
        {"font name without terminator", 0, blockBytes(unterminatedFont)},
    };
    for (const auto& testCase : cases) {
        EXPECT_FALSE(readNotice(testCase.identifier, testCase.data)) << testCase.name;
    }
}

TEST(NoticeReader, KeepsTimeAndFontSizeWithinBounds) {
    // The bounds have to be applied while the values are still unsigned: 0xFFFFFFFF converted to
    // int first would be -1 and end at the lower bound. A time of 0 is valid and stays 0, whereas
    // a font size of 0 is raised to the minimum.
    const struct {
        std::uint32_t showMs;
        std::uint32_t fontSize;
        int expectedShowMs;
        int expectedFontSize;
    } cases[] = {
        {0, 0, 0, NOTICE_MIN_FONT_SIZE},
        {0xFFFFFFFF, 0xFFFFFFFF, NOTICE_MAX_SHOW_MS, NOTICE_MAX_FONT_SIZE},
        {1500, 12, 1500, 12},
    };
    for (const auto& testCase : cases) {
        NoticeBlock block = blockOf(u"x");
        block.ShowMs = testCase.showMs;
        block.FontSize = testCase.fontSize;
        const std::optional<Notice> notice = readNotice(0, blockBytes(block));
        ASSERT_TRUE(notice);
        EXPECT_EQ(notice->showMs, testCase.expectedShowMs);
        EXPECT_EQ(notice->fontSize, testCase.expectedFontSize);
    }
}

} // namespace
} // namespace vexa::osd
