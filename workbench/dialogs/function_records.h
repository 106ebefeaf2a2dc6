#pragma once

// What the profile-switch and program-launch dialogs read from a key's record and what choosing OK
// stores in it. Kept apart from the windows, so the rules are tested without any.

#include "common/settings/settings_block.h"

#include <string>
#include <string_view>

namespace vexa {

struct ProfileSwitchTarget {
    int profile = 0;
    int layer = 0;
    bool showNotice = false;
};

// TargetProfile, TargetLayer and ShowNotice as the record holds them.
ProfileSwitchTarget profileSwitchTargetOf(const ButtonRecord& record);

// The record becomes a profile switch to `target` and nothing else.
void storeProfileSwitch(ButtonRecord& record, const ProfileSwitchTarget& target);

struct ProgramLaunch {
    std::u16string path;
    std::u16string title;
};

// ProgramPath and ProgramTitle, each up to its terminating zero or the end of its field.
ProgramLaunch programLaunchOf(const ButtonRecord& record);

// The record becomes the start of `program` and nothing else; each text is cut to what its field holds
// with its terminating zero.
void storeProgramLaunch(ButtonRecord& record, const ProgramLaunch& program);

// A text field's content: up to the first zero, at most the whole field.
std::u16string textFieldContent(const char16_t (&field)[TEXT_FIELD_UNITS]);

// Writes `text` zero-terminated into the field, cut to at most 259 units. A cut never splits a
// character made of two units; the rest of the field is zero.
void setTextField(char16_t (&field)[TEXT_FIELD_UNITS], std::u16string_view text);

} // namespace vexa
