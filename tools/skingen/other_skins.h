#pragma once

#include "tools/skingen/skin_writer.h"

namespace vexa::skingen {

// Accent colours of the three layers: blue, green and red-orange.
QColor layerColour(int layer);

void writeProfileSwitchSkin(SkinWriter& writer);
void writeAboutSkin(SkinWriter& writer);
// The colour-keyed mouse pictures of the macro editor and the mouse-function dialog.
void writeMouseButtonSkins(SkinWriter& writer);

} // namespace vexa::skingen
