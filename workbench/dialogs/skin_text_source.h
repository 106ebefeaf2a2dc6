#pragma once

#include <QString>

#include <functional>

namespace vexa {

// Where a window takes its texts from: (section, key) to text. Windows read the language file beside the
// program; tests hand in their own texts.
using TextSource = std::function<QString(const QString& section, const QString& key)>;

// The language file beside the running program, read at every call.
TextSource languageFileTexts();

} // namespace vexa
