/*
 * Checks the functions that write a profile switch or a program launch into a ButtonRecord and
 * read it back. The store tests start from a record full of leftovers, so they show that a new
 * function replaces the old one and does not merely overwrite its own fields. The text cases cover
 * the cut at 259 units and a field without a terminator.
 */
#include "common/settings/function_catalogue.h"
#include "workbench/dialogs/function_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vexa {
namespace {

// A record holding a macro and leftovers of every other function, as a key that had them all.
std::unique_ptr<ButtonRecord> busyRecord() {
    auto record = std::make_unique<ButtonRecord>();
    // The non-zero fill makes a byte that a store function forgets to clear visible to
    // zeroOutside. It covers the function code too, so that is set afterwards.
    std::memset(record.get(), 0x5A, sizeof(ButtonRecord));
    record->FunctionCode = static_cast<std::uint8_t>(FunctionCode::MACRO);
    return record;
}

// Tells whether the bytes outside the range from (included) to to (excluded) are zero. Byte 0 is
// not looked at, and the tests compare FunctionCode separately.
bool zeroOutside(const ButtonRecord& record, std::size_t from, std::size_t to) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t at = 1; at < sizeof(ButtonRecord); ++at) {
        if ((at < from || at >= to) && bytes[at] != 0) {
            return false;
        }
    }
    return true;
}

TEST(ProfileSwitchRecord, ReplacesTheWholeFunction) {
    auto record = busyRecord();
    storeProfileSwitch(*record, {7, 2, true});
    EXPECT_EQ(record->FunctionCode, static_cast<std::uint8_t>(FunctionCode::PROFILE));
    EXPECT_EQ(record->TargetProfile, 7);
    EXPECT_EQ(record->TargetLayer, 2);
    EXPECT_EQ(record->ShowNotice, 1u);
    EXPECT_TRUE(zeroOutside(*record, offsetof(ButtonRecord, TargetProfile), sizeof(ButtonRecord)));

    const ProfileSwitchTarget read = profileSwitchTargetOf(*record);
    EXPECT_EQ(read.profile, 7);
    EXPECT_EQ(read.layer, 2);
    EXPECT_TRUE(read.showNotice);
}

TEST(ProgramLaunchRecord, ReplacesTheWholeFunctionAndCutsLongTexts) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string stored;
    };
    const std::u16string long300(300, u'p');
    // A character of two units that would straddle the limit is left out whole.
    const std::u16string pairAtLimit = std::u16string(258, u'a') + u"\U0001F600" + u"b";
    // The pair case has 258 + 2 + 1 = 261 units. A plain cut at 259 would keep the first half of
    // the pair, so the stored text must stop at 258.
    const Case cases[] = {
        {"empty", u"", u""},
        {"short", u"/usr/bin/gimp", u"/usr/bin/gimp"},
        {"259 units fit", std::u16string(259, u'x'), std::u16string(259, u'x')},
        {"300 units", long300, long300.substr(0, 259)},
        {"pair at the limit", pairAtLimit, std::u16string(258, u'a')},
    };
    for (const Case& c : cases) {
        auto record = busyRecord();
        // The same text goes into path and title, so each case checks the cut in both fields.
        storeProgramLaunch(*record, {c.text, c.text});
        EXPECT_EQ(record->FunctionCode, static_cast<std::uint8_t>(FunctionCode::APP)) << c.name;
        EXPECT_EQ(textFieldContent(record->ProgramPath), c.stored) << c.name;
        EXPECT_EQ(textFieldContent(record->ProgramTitle), c.stored) << c.name;
        EXPECT_EQ(record->ProgramPath[TEXT_FIELD_UNITS - 1], u'\0') << c.name;
        EXPECT_TRUE(zeroOutside(*record, offsetof(ButtonRecord, ProgramPath), offsetof(ButtonRecord, Reserved2)))
            << c.name;
    }
}

TEST(ProgramLaunchRecord, ReadsAFieldWithoutTerminatorUpToItsEnd) {
    auto record = busyRecord();
    // Leaves no zero unit in the path, so the reader has to stop at the field's end instead of
    // running on into what follows.
    std::fill(std::begin(record->ProgramPath), std::end(record->ProgramPath), u'q');
    const ProgramLaunch read = programLaunchOf(*record);
    EXPECT_EQ(read.path, std::u16string(TEXT_FIELD_UNITS, u'q'));
    EXPECT_EQ(read.title.size(), static_cast<std::size_t>(TEXT_FIELD_UNITS)) << "0x5A5A units, no terminator";
}

} // namespace
} // namespace vexa
