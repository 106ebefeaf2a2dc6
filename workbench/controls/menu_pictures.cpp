/*
 * Loads a menu's four faces and its mask from fixed slots of the path array, cuts all five to a
 * smaller height on request, and turns the mask into an outline. The outline is computed from the
 * mask as it stands at the call, so shortenTo must run after load and before outline for the shape
 * to match a cut menu.
 */
#include "workbench/controls/menu_pictures.h"

#include "workbench/controls/mask_region.h"
#include "workbench/controls/skin_image.h"
#include "workbench/controls/skin_path.h"

#include <cstring>

namespace vexa {

MenuPicturePaths skinMenuPictures(const QString& base) {
    const QString normal = GetSkinPath(base + QStringLiteral("_normal.png"));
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

namespace {

QImage shortened(const QImage& picture, int height, int bottom) {
    if (picture.isNull() || picture.height() <= height || bottom > height) {
        return picture;
    }
    QImage cut = picture.copy(0, 0, picture.width(), height);
    // With a picture 646 rows high, height 119 and bottom 12, rows 107 to 118 of the cut are
    // overwritten with source rows 634 to 645.
    const int top = height - bottom;
    for (int row = 0; row < bottom; ++row) {
        std::memcpy(cut.scanLine(top + row), picture.constScanLine(picture.height() - bottom + row),
                    static_cast<std::size_t>(picture.bytesPerLine()));
    }
    return cut;
}

} // namespace

void MenuPictures::shortenTo(int height, int bottom) {
    for (QImage* picture : {&normal, &over, &down, &disabled, &mask}) {
        *picture = shortened(*picture, height, bottom);
    }
}

std::optional<QRegion> MenuPictures::outline() const {
    return CreateRegionFromMask(mask);
}

} // namespace vexa
