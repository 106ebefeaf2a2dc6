#pragma once

// The key-function menu: the function groups of the catalogue, four of them with a sub-menu of ready-made
// functions, opened at the pointer over the main window.

#include "workbench/dialogs/skin_text_source.h"

#include <QPoint>
#include <QRect>

class QWidget;

namespace vexa {

class CBmpMenu;

// The menu's top-left corner: at the pointer, or the menu's width to the left and its height above it
// where it would pass the right or bottom edge of the work area.
QPoint keyMenuPosition(QPoint pointer, const QRect& workArea);

// Makes the menu as a window of `owner`, with every item and sub-item and their pictures, and shows it
// at `position`. Its choices reach the owner as UM_MENU_PICK.
CBmpMenu* createKeyMenu(QWidget* owner, QPoint position, const TextSource& texts, quint32 language);

} // namespace vexa
