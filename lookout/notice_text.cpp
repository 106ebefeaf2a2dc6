/*
 * Joins the translated profile and layer words with their numbers into one line of UTF-16 text.
 */
#include "lookout/notice_text.h"

#include <cstdio>

namespace vexa {

namespace {

std::u16string asciiDigits(const std::string& digits) {
    return {digits.begin(), digits.end()};
}

} // namespace

std::u16string formatNoticeText(std::u16string_view profileWord, std::uint32_t profileNumber,
                                std::u16string_view layerWord, std::uint32_t layerNumber) {
    char profileDigits[16];
    // Pads to at least two digits without cutting longer numbers: 7 becomes "07", 100 stays "100".
    // The layer number below is not padded.
    std::snprintf(profileDigits, sizeof(profileDigits), "%.2u", profileNumber);
    std::u16string text(profileWord);
    text += u' ';
    text += asciiDigits(profileDigits);
    text += u"  ";
    text += layerWord;
    text += asciiDigits(std::to_string(layerNumber));
    return text;
}

} // namespace vexa
