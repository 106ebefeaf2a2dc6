#pragma once

#include <QImage>
#include <QRegion>
#include <QString>

#include <array>
#include <optional>

namespace vexa {

// Picture paths of a menu in the order normal, over, down, disabled, mask.
using MenuPicturePaths = std::array<QString, 5>;

// The skin's pictures of the menu `base`: "<base>_normal.png" (also the disabled face), "_over.png",
// "_down.png" and "_mask.bmp".
MenuPicturePaths skinMenuPictures(const QString& base);

// The four item-face pictures and the outline of a bitmap menu or sub-menu. The normal picture is also
// the background and gives the menu its size.
struct MenuPictures {
    QImage normal;
    QImage over;
    QImage down;
    QImage disabled;
    QImage mask;

    void load(const MenuPicturePaths& paths);
    std::optional<QRegion> outline() const;
    // The pictures of a menu `height` high cut from taller ones drawn for the most items: their top part
    // and their lowest `bottom` rows, which hold the closing edge. Pictures already that low stay.
    void shortenTo(int height, int bottom);
};

} // namespace vexa
