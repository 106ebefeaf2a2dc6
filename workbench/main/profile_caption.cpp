/*
 * Builds a profile's one-line caption: its name, or the profile word and a number if it has none,
 * then the gap and the Exe text. An unnamed profile at index 2 with the word "Profile" starts
 * "Profile 03".
 */
#include "workbench/main/profile_caption.h"

namespace vexa {

namespace {

constexpr std::u16string_view GAP = u"    ";

// Profile numbers run from 1 to 10.
std::u16string twoDigits(int number) {
    return {static_cast<char16_t>(u'0' + number / 10 % 10), static_cast<char16_t>(u'0' + number % 10)};
}

} // namespace

std::u16string ProfileCaption(const ProfileRecord& profile, int index, std::u16string_view profileWord) {
    const std::u16string_view name = fieldText(profile.Name);
    std::u16string caption;
    if (!name.empty()) {
        caption = name;
    } else {
        caption = profileWord;
        caption += u' ';
        caption += twoDigits(index + 1);
    }
    caption += GAP;
    caption += fieldText(profile.Exe);
    return caption;
}

} // namespace vexa
