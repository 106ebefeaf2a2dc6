/*
 * Words the switch notice and packs a text, with its display time, colour and font, into the flat
 * byte block that is sent to the display program.
 */
#include "lookout/notice_block.h"

#include "common/text/text_cut.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vexa {

namespace {

std::u16string asciiDigits(const std::string& digits) {
    // Widening char by char is correct only because digits are ASCII, where both encodings share
    // the same values.
    return {digits.begin(), digits.end()};
}

} // namespace

NoticeBytes makeNoticeBlock(std::u16string_view text) {
    NoticeBlock block{};
    // Cutting the text first keeps the copy below within the limit, since std::copy does not check
    // the size of Text.
    const std::u16string_view shown = cutToUnits(text, NOTICE_TEXT_MAX_CHARS);
    std::copy(shown.begin(), shown.end(), block.Text);
    block.ShowMs = NOTICE_SHOW_MS;
    block.Colour = NOTICE_COLOUR;
    block.FontSize = NOTICE_FONT_SIZE;
    std::copy(std::begin(NOTICE_FONT_NAME), std::end(NOTICE_FONT_NAME), block.FontName);
    NoticeBytes bytes;
    std::memcpy(bytes.data(), &block, sizeof(block));
    return bytes;
}

std::u16string formatNoticeText(std::u16string_view profileWord, std::uint32_t profileNumber,
                                std::u16string_view layerWord, std::uint32_t layerNumber) {
    char profileDigits[16];
    // The precision sets a minimum of two digits, not a maximum: 3 gives "03", 12 gives "12" and
    // 100 gives "100".
    std::snprintf(profileDigits, sizeof(profileDigits), "%.2u", profileNumber);
    std::u16string text(profileWord);
    text += u' ';
    text += asciiDigits(profileDigits);
    text += u"  ";
    text += layerWord;
    text += asciiDigits(std::to_string(layerNumber));
    return text;
}

} // namespace vexa
