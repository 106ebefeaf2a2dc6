/*
 * Fills the fixed-layout notice block and returns it as raw bytes.
 */
#include "common/messages/notice_block.h"

#include "common/text/text_cut.h"

#include <algorithm>
#include <cstring>

namespace vexa {

NoticeBytes makeNoticeBlock(std::u16string_view text) {
    // Zeroing first terminates Text, which receives at most 255 of its 256 units, and clears the
    // reserved fields.
    NoticeBlock block{};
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

} // namespace vexa
