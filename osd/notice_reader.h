#pragma once

// Reads the notice block Lookout sends with WM_COPYDATA. A block with another identifier or length, or
// with a text that is not terminated inside its field, is not a notice.

#include <QColor>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vexa::osd {

struct Notice {
    QString text;
    int showMs = 0;
    QColor colour;
    int fontSize = 0;
    QString fontName;
};

// How long a notice stays and how large its font may be, whatever a sender asks for.
inline constexpr int NOTICE_MAX_SHOW_MS = 60'000;
inline constexpr int NOTICE_MIN_FONT_SIZE = 8;
inline constexpr int NOTICE_MAX_FONT_SIZE = 120;

std::optional<Notice> readNotice(std::uintptr_t identifier, std::span<const std::byte> data);

} // namespace vexa::osd
