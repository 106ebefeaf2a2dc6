#pragma once

#include "tools/skingen/skin_writer.h"

namespace vexa::skingen {

// The main window: the two logos, both outlines, and for each keyboard variant, in its folder, four pictures
// per layer and the Enter key's colour-keyed pictures per layer.
void writeMainWindowSkins(SkinWriter& writer);

} // namespace vexa::skingen
