#include "workbench/panels/file_message.h"

#include "workbench/controls/skin_text.h"

#include <QFontMetrics>
#include <QPainter>

namespace vexa {

namespace {

constexpr int WORDS = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
// A file name longer than a line is broken where the line ends.
constexpr int ANYWHERE = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWrapAnywhere;

bool fits(const FileMessageLayout& layout, const QString& message) {
    const QRect needed = QFontMetrics(layout.font).boundingRect(FILE_MESSAGE_BOX, layout.flags, message);
    return needed.height() <= FILE_MESSAGE_BOX.height() && needed.width() <= FILE_MESSAGE_BOX.width();
}

} // namespace

FileMessageLayout fileMessageLayout(const QString& message) {
    const QString face = QString::fromLatin1(FACE_ARIAL);
    for (const FileMessageLayout& layout :
         {FileMessageLayout{skinFont(face, 13, 400), WORDS}, FileMessageLayout{skinFont(face, 11, 400), WORDS}}) {
        if (fits(layout, message)) {
            return layout;
        }
    }
    // What still does not fit in two lines loses its end, never its reason.
    return {skinFont(face, 11, 400), ANYWHERE};
}

void drawFileMessage(QPainter& painter, const QString& message) {
    const FileMessageLayout layout = fileMessageLayout(message);
    painter.save();
    painter.setFont(layout.font);
    painter.setClipRect(FILE_MESSAGE_BOX);
    painter.drawText(FILE_MESSAGE_BOX, layout.flags, message);
    painter.restore();
}

} // namespace vexa
