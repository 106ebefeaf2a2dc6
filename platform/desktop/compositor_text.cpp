/*
 * Decodes the bytes to UTF-16, filters and cuts them there, then converts back.
 */
#include "platform/desktop/compositor_text.h"

#include <QString>

namespace vexa::platform {

std::string reportedText(std::string_view bytes) {
    const QString decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString kept;
    for (const QChar character : decoded) {
        if (kept.size() == MAX_REPORTED_CHARACTERS) {
            break;
        }
        if (character.category() != QChar::Other_Control) {
            kept.append(character);
        }
    }
    // The limit counts UTF-16 units, so the cut can split a surrogate pair; its lone first half is
    // dropped.
    if (!kept.isEmpty() && kept.back().isHighSurrogate()) {
        kept.chop(1);
    }
    return kept.toStdString();
}

} // namespace vexa::platform
