#pragma once

#include "tools/skingen/skin_writer.h"

namespace vexa::skingen {

// The main window: four pictures per layer, the two logos, both outlines, and the Enter key's
// colour-keyed pictures per layer, for the keyboard variant `language` (0 default, 1, 2).
void writeMainWindowSkins(SkinWriter& writer, quint32 language);

} // namespace vexa::skingen
