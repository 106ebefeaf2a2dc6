/*
 * Works out the file paths of a menu's pictures from a base name, loads them, and derives the
 * menu's outline from the mask.
 */
#include "workbench/controls/menu_pictures.h"

#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_path.h"

namespace vexa {

MenuPicturePaths skinMenuPictures(const QString& base) {
    const QString normal = GetSkinPath(base + QStringLiteral("_normal.png"));
    // load() relies on this order: normal, over, down, disabled, mask. The disabled state reuses
    // the normal picture.
    return {normal, GetSkinPath(base + QStringLiteral("_over.png")), GetSkinPath(base + QStringLiteral("_down.png")),
            normal, GetSkinPath(base + QStringLiteral("_mask.bmp"))};
}

void MenuPictures::load(const MenuPicturePaths& paths) {
    QSize maskSize;
    LoadPictureFile(paths[4], mask, maskSize);
    normal = LoadPictureHandle(paths[0]);
    over = LoadPictureHandle(paths[1]);
    down = LoadPictureHandle(paths[2]);
    disabled = LoadPictureHandle(paths[3]);
}

std::optional<QRegion> MenuPictures::outline() const {
    // Needs load() first: a null mask gives no region.
    return CreateRegionFromMask(mask);
}

} // namespace vexa
