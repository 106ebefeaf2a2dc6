#pragma once

// Why a profile file could not be used, as the profile panel shows it left of OK: wrapped within that
// box, at a smaller size when the text needs the room, so that the reason, which comes first, is read
// whole.

#include "workbench/controls/skin_layouts.h"

#include <QFont>
#include <QRect>
#include <QString>

class QPainter;

namespace vexa {

inline constexpr QRect FILE_MESSAGE_BOX = layout::ltrb(16, 378, 298, 404);

struct FileMessageLayout {
    QFont font;
    int flags;
};

FileMessageLayout fileMessageLayout(const QString& message);

void drawFileMessage(QPainter& painter, const QString& message);

} // namespace vexa
