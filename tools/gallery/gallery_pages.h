#pragma once

#include <QImage>

#include <cstdint>

namespace vexa::gallery {

QImage buttonsPage();
QImage menusPage();
QImage warningsPage();
QImage functionDialogsPage();
QImage keyEditorsPage();
// The main window with the keyboard variant `language` (the settings header's `Language`).
QImage mainWindowPreview(std::uint32_t language);
QImage configureKeyPreview();

} // namespace vexa::gallery
