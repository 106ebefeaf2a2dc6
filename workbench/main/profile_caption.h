#pragma once

#include "common/settings/settings_block.h"

#include <string>
#include <string_view>

namespace vexa {

// The profile caption of the main window: the profile's Name and its program (Exe), or for a profile
// without a name, `profileWord` (the language file's word for a profile) with the two-digit number
// (index + 1) and the program: "Profile 03    editor".
std::u16string ProfileCaption(const ProfileRecord& profile, int index, std::u16string_view profileWord);

} // namespace vexa
