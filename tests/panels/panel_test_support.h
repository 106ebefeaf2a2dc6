#pragma once

// Shared by the panel tests: the choices of an open bitmap menu.

#include "workbench/controls/bitmap_btn.h"
#include "workbench/controls/bmp_menu.h"

#include <QPointer>
#include <QTest>

namespace vexa::test {

// Clicks the menu's item at `position` and waits until the choice has reached the owner, which closes
// the menu.
inline bool pickMenuItem(CBmpMenu* menu, int position) {
    QPointer<CBmpMenu> open = menu;
    QTest::mouseClick(menu->itemButton(position), Qt::LeftButton);
    return QTest::qWaitFor([&] { return open.isNull(); }, 3000);
}

} // namespace vexa::test
