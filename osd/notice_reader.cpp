/*
 * Turns the raw bytes of a received block into a Notice, or into nothing when they do not fit.
 * Identifier and exact size are checked before the bytes are read as a structure, and both texts
 * must end inside their fields. Numbers out of range are limited, not refused.
 */
#include "osd/notice_reader.h"

#include "common/messages/notice_block.h"

#include <algorithm>
#include <cstring>

namespace vexa::osd {

namespace {

std::optional<QString> terminatedText(const char16_t (&field)[NOTICE_TEXT_UNITS]) {
    const char16_t* end = std::find(std::begin(field), std::end(field), u'\0');
    if (end == std::end(field)) {
        return std::nullopt;
    }
    return QString::fromUtf16(field, end - std::begin(field));
}

// 0x00BBGGRR.
QColor colourOf(std::uint32_t value) {
    // For example 0x000080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

} // namespace

std::optional<Notice> readNotice(std::uintptr_t identifier, std::span<const std::byte> data) {
    if (identifier != NOTICE_COPYDATA_ID || data.size() != sizeof(NoticeBlock)) {
        return std::nullopt;
    }
    NoticeBlock block;
    std::memcpy(&block, data.data(), sizeof(block));
    std::optional<QString> text = terminatedText(block.Text);
    std::optional<QString> fontName = terminatedText(block.FontName);
    if (!text || !fontName) {
        return std::nullopt;
    }
    // A ShowMs of 90000 becomes 60000, and a font size of 4 becomes 8.
    return Notice{
        *text, static_cast<int>(std::min<std::uint32_t>(block.ShowMs, NOTICE_MAX_SHOW_MS)), colourOf(block.Colour),
        static_cast<int>(std::clamp<std::uint32_t>(block.FontSize, NOTICE_MIN_FONT_SIZE, NOTICE_MAX_FONT_SIZE)),
        *fontName};
}

} // namespace vexa::osd
