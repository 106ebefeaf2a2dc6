/*
 * Each page function takes no input and hands back one finished picture.
 */
#pragma once

#include <QImage>

namespace vexa::gallery {

QImage buttonsPage();
QImage menusPage();
QImage warningsPage();
QImage functionDialogsPage();
QImage keyEditorsPage();
QImage mainWindowPreview();
QImage configureKeyPreview();

} // namespace vexa::gallery
