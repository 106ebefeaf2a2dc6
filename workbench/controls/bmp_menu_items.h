#pragma once

#include <QString>

#include <vector>

namespace vexa {

// One menu item, copied by value into and out of the item list.
struct tagBMPMENUINFO {
    QString text;
    bool hasSubMenu = false;
    bool subMenuOpen = false;
    bool enabled = true;
    // Reported to the owner; for sub-items only the low 16 bits.
    int id = 0;
    std::vector<tagBMPMENUINFO> subItems;
};

// The items of the one bitmap menu that exists at a time, addressed by position from 0. Destroying the
// menu empties the list, so a menu's items are added anew every time it opens.
std::vector<tagBMPMENUINFO>& BmpMenuItems();

void AddBmpMenuItem(const QString& text, int id, bool enabled);

// Appends a sub-item to the item at `position` and marks the item as having a sub-menu. A position
// outside the list is refused with false.
bool AddBmpSubMenuItem(int position, const QString& text, int id, bool enabled);

} // namespace vexa
