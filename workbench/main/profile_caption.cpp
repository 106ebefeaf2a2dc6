#include "workbench/main/profile_caption.h"

namespace vexa {

namespace {

constexpr std::u16string_view GAP = u"    ";

std::u16string twoDigits(int number) {
    const std::string digits = (number < 10 ? "0" : "") + std::to_string(number);
    return {digits.begin(), digits.end()};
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
