#pragma once

#include "tools/skingen/skin_writer.h"

namespace vexa::skingen {

// The bitmap menus and sub-menus: "<base>_normal.png", "_over.png", "_down.png" and "_mask.bmp".
void writeMenuSkins(SkinWriter& writer);

} // namespace vexa::skingen
