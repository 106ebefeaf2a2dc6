/*
 * Converts between a key's raw record and the plain structs that the dialogs work with. Each store
 * function first clears the whole record and then fills in its own fields, so nothing of the key's
 * earlier function survives. Text goes through one pair of helpers that handle the fixed-size
 * fields.
 */
#include "workbench/dialogs/function_records.h"

#include "common/settings/function_catalogue.h"

#include <algorithm>
#include <cstring>

namespace vexa {
namespace {

// One unit is held back for the terminating zero.
constexpr std::size_t TEXT_FIELD_LIMIT = TEXT_FIELD_UNITS - 1;

// The first half of a two-unit UTF-16 character.
bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

void clearRecord(ButtonRecord& record, FunctionCode code) {
    std::memset(&record, 0, sizeof record);
    record.FunctionCode = static_cast<std::uint8_t>(code);
}

} // namespace

ProfileSwitchTarget profileSwitchTargetOf(const ButtonRecord& record) {
    return {record.TargetProfile, record.TargetLayer, record.ShowNotice != 0};
}

void storeProfileSwitch(ButtonRecord& record, const ProfileSwitchTarget& target) {
    clearRecord(record, FunctionCode::PROFILE);
    record.TargetProfile = target.profile;
    record.TargetLayer = target.layer;
    record.ShowNotice = target.showNotice ? 1 : 0;
}

ProgramLaunch programLaunchOf(const ButtonRecord& record) {
    return {textFieldContent(record.ProgramPath), textFieldContent(record.ProgramTitle)};
}

void storeProgramLaunch(ButtonRecord& record, const ProgramLaunch& program) {
    clearRecord(record, FunctionCode::APP);
    setTextField(record.ProgramPath, program.path);
    setTextField(record.ProgramTitle, program.title);
}

std::u16string textFieldContent(const char16_t (&field)[TEXT_FIELD_UNITS]) {
    // Without a zero in the field, find returns its end and the whole field is taken.
    const char16_t* end = std::find(std::begin(field), std::end(field), u'\0');
    return {std::begin(field), end};
}

void setTextField(char16_t (&field)[TEXT_FIELD_UNITS], std::u16string_view text) {
    std::size_t length = std::min(text.size(), TEXT_FIELD_LIMIT);
    // When 300 units are cut to 259 and unit 258 is a high surrogate, its partner would be lost,
    // so only 258 units are kept.
    if (length < text.size() && length > 0 && isHighSurrogate(text[length - 1])) {
        --length;
    }
    // The field is wiped before the copy, so `text` must not point into that same field.
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(text.begin(), length, std::begin(field));
}

} // namespace vexa
