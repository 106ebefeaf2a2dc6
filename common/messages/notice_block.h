#pragma once

// The switch notice as Lookout sends it and the on-screen display program reads it: one WM_COPYDATA block
// of 1044 bytes, identifier 0, to the display's window titled OSD_WINDOW_TITLE. Both texts are UTF-16,
// zero-terminated inside their fields.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa {

inline constexpr char OSD_WINDOW_TITLE[] = "OSDMain";

inline constexpr int NOTICE_TEXT_UNITS = 256;
inline constexpr int NOTICE_TEXT_MAX_CHARS = NOTICE_TEXT_UNITS - 1;
inline constexpr std::uintptr_t NOTICE_COPYDATA_ID = 0;
inline constexpr std::uint32_t NOTICE_SHOW_MS = 3000;
// 0x00BBGGRR: red 0x00, green 0xA0, blue 0xFF.
inline constexpr std::uint32_t NOTICE_COLOUR = 0x00FFA000;
inline constexpr std::uint32_t NOTICE_FONT_SIZE = 30;
inline constexpr char16_t NOTICE_FONT_NAME[] = u"Arial";

struct NoticeBlock {
    char16_t Text[NOTICE_TEXT_UNITS];
    std::uint32_t Reserved1;
    std::uint32_t ShowMs;
    std::uint32_t Reserved2;
    std::uint32_t Colour;
    std::uint32_t FontSize;
    char16_t FontName[NOTICE_TEXT_UNITS];
};

static_assert(sizeof(NoticeBlock) == 1044);
static_assert(offsetof(NoticeBlock, Text) == 0);
static_assert(offsetof(NoticeBlock, Reserved1) == 512);
static_assert(offsetof(NoticeBlock, ShowMs) == 516);
static_assert(offsetof(NoticeBlock, Reserved2) == 520);
static_assert(offsetof(NoticeBlock, Colour) == 524);
static_assert(offsetof(NoticeBlock, FontSize) == 528);
static_assert(offsetof(NoticeBlock, FontName) == 532);

using NoticeBytes = std::array<std::byte, sizeof(NoticeBlock)>;

// The block of one notice: the text cut to 255 characters, then the fixed values and the font name.
NoticeBytes makeNoticeBlock(std::u16string_view text);

} // namespace vexa
