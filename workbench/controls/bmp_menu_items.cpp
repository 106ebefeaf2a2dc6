/*
 * Builds the shared list of menu items: a top-level item is appended first, then sub-items are
 * attached to it by its position.
 */
#include "workbench/controls/bmp_menu_items.h"

namespace vexa {

std::vector<tagBMPMENUINFO>& BmpMenuItems() {
    static std::vector<tagBMPMENUINFO> items;
    return items;
}

void AddBmpMenuItem(const QString& text, int id, bool enabled) {
    tagBMPMENUINFO item;
    item.text = text;
    item.id = id;
    item.enabled = enabled;
    BmpMenuItems().push_back(std::move(item));
}

bool AddBmpSubMenuItem(int position, const QString& text, int id, bool enabled) {
    std::vector<tagBMPMENUINFO>& items = BmpMenuItems();
    // Checked before indexing: with three items, positions 0 to 2 pass and 3 is refused, so the
    // parent item has to be added first.
    if (position < 0 || position >= static_cast<int>(items.size())) {
        return false;
    }
    tagBMPMENUINFO subItem;
    subItem.text = text;
    subItem.id = id;
    subItem.enabled = enabled;
    items[static_cast<size_t>(position)].subItems.push_back(std::move(subItem));
    items[static_cast<size_t>(position)].hasSubMenu = true;
    return true;
}

} // namespace vexa
