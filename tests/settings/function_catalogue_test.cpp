/*
 * Holds the catalogue of key functions and the menu built from it against tables written out by
 * hand. Functions are found by their one-byte code, menu groups by their number, and the two sides
 * refer to each other: a group lists its function codes, and a function names its group, if it has
 * one. The tests check each side alone and then that both agree, so a change to the catalogue
 * usually needs a matching change here.
 */
#include "common/settings/function_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace vexa {
namespace {

// Turns codes into plain integers, so that they compare with the lists below and a failure prints
// readable numbers.
std::vector<int> codesOf(std::span<const FunctionCode> codes) {
    std::vector<int> result;
    for (FunctionCode code : codes) {
        result.push_back(static_cast<int>(code));
    }
    return result;
}

TEST(FunctionCatalogue, LookupByCodeGivesNameGroupAndFields) {
    // The group is optional because a function can have a code and a name without appearing in the
    // menu, as 20, 21 and 22 do.
    struct Row {
        int code;
        const char* name;
        std::optional<MenuGroup> group;
        std::uint32_t fields;
    };
    const Row rows[] = {
        {0, "NONE", MenuGroup::RESET, FIELDS_NONE},
        {1, "SINGLEKEY", MenuGroup::SINGLEKEY, FIELD_FIRST_EVENT_KEY},
        {2, "MACRO", MenuGroup::MACRO, FIELD_MACRO},
        {8, "PROFILE", MenuGroup::PROFILE, FIELD_PROFILE_TARGET},
        {9, "APP", MenuGroup::APP, FIELD_PROGRAM},
        {10, "DISABLE", MenuGroup::DISABLE, FIELDS_NONE},
        {20, "MIDDLE_BUTTON2", std::nullopt, FIELDS_NONE},
        {21, "FORWARD_BUTTON", std::nullopt, FIELDS_NONE},
        {22, "BACK_BUTTON", std::nullopt, FIELDS_NONE},
        {25, "SCROLL_DOWN", MenuGroup::MOUSE, FIELDS_NONE},
        {51, "LEFT", MenuGroup::INTERNET, FIELDS_NONE},
        {77, "POWERPOINT", MenuGroup::OFFICE, FIELDS_NONE},
        {82, "LOCK_PC", MenuGroup::ADDITIONAL, FIELDS_NONE},
        {89, "MIN_WIN", MenuGroup::ADDITIONAL, FIELDS_NONE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const FunctionInfo* info = findFunction(static_cast<std::uint8_t>(row.code));
        // Stops the test on a missing entry, since the next checks read through the pointer.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(static_cast<int>(info->code), row.code);
        EXPECT_EQ(info->name, row.name);
        EXPECT_EQ(info->group, row.group);
        EXPECT_EQ(info->fields, row.fields);
    }
}

TEST(FunctionCatalogue, BytesOutsideTheTableAreUncataloguedButStillMarkTheirKey) {
    // Takes gaps between catalogued codes, such as 3, 11 and 73, as well as bytes past the last of
    // them, up to 255.
    for (int code : {3, 7, 11, 23, 26, 40, 73, 78, 90, 200, 255}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(findFunction(static_cast<std::uint8_t>(code)), nullptr);
        EXPECT_TRUE(marksKey(static_cast<std::uint8_t>(code)));
    }
    // Only the zero code leaves a key unmarked here. DISABLE has code 10, so a disabled key counts
    // as marked just as one with an unknown code does.
    EXPECT_FALSE(marksKey(0));
    EXPECT_TRUE(marksKey(static_cast<std::uint8_t>(FunctionCode::DISABLE)));
}

TEST(FunctionCatalogue, HoldsFiftyThreeDistinctFunctionsWithDistinctNames) {
    std::set<int> codes;
    std::set<std::string_view> names;
    for (const FunctionInfo& info : functionCatalogue()) {
        codes.insert(static_cast<int>(info.code));
        names.insert(info.name);
        // Compares addresses and not contents: if two entries shared a code, the lookup could
        // return only one of them, and the other would fail here.
        EXPECT_EQ(findFunction(static_cast<std::uint8_t>(info.code)), &info);
    }
    // The sets drop repeats, so a repeated name would leave fewer than 53.
    EXPECT_EQ(codes.size(), 53u);
    EXPECT_EQ(names.size(), 53u);
}

TEST(FunctionCatalogue, MenuListsGroupsInMenuOrderWithTheirNumbers) {
    std::vector<std::pair<int, std::string_view>> order;
    for (const MenuGroupInfo& group : menuGroups()) {
        order.emplace_back(static_cast<int>(group.group), group.key);
    }
    // The numbers are not positions: RESET is number 0 but stands tenth, between APP and DISABLE.
    const std::vector<std::pair<int, std::string_view>> expected = {
        {1, "SINGLEKEY"},  {2, "MACRO"},   {3, "MOUSE"}, {4, "INTERNET"}, {5, "OFFICE"},   {6, "MEDIA"},
        {7, "ADDITIONAL"}, {8, "PROFILE"}, {9, "APP"},   {0, "RESET"},    {10, "DISABLE"},
    };
    EXPECT_EQ(order, expected);
}

TEST(FunctionCatalogue, GroupsHoldTheirEntriesInMenuOrder) {
    // Entries are listed in the order the menu shows them, which need not follow the codes: OFFICE
    // has 77 before 75, and MEDIA runs 39, 38, 37, 36. Sorting them would break the test.
    struct Row {
        int number;
        GroupAction action;
        std::vector<int> entries;
    };
    const Row rows[] = {
        {1, GroupAction::OpenEditor, {1}},
        {2, GroupAction::OpenEditor, {2}},
        {3, GroupAction::OpenEditor, {17, 18, 19, 24, 25}},
        {4, GroupAction::SubMenu, {49, 50, 51, 52, 53, 54, 55, 56}},
        {5, GroupAction::SubMenu, {74, 76, 77, 75, 64, 65, 66, 67, 68, 69, 70, 72, 71}},
        {6, GroupAction::SubMenu, {32, 33, 34, 35, 39, 38, 37, 36}},
        {7, GroupAction::SubMenu, {80, 81, 83, 84, 85, 86, 87, 88, 89, 82}},
        {8, GroupAction::OpenEditor, {8}},
        {9, GroupAction::OpenEditor, {9}},
        {0, GroupAction::StoreCode, {0}},
        {10, GroupAction::StoreCode, {10}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        const MenuGroupInfo* group = findMenuGroup(static_cast<std::uint8_t>(row.number));
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->action, row.action);
        EXPECT_EQ(codesOf(group->entries), row.entries);
        // The entries can be reached through the group's own record or by asking for the group's
        // functions; both must give the same list in the same order.
        EXPECT_EQ(codesOf(functionsOfGroup(group->group)), row.entries);
    }
    // 11 is the first number after the highest group, DISABLE with 10, and 255 is the largest
    // byte.
    EXPECT_EQ(findMenuGroup(11), nullptr);
    EXPECT_EQ(findMenuGroup(255), nullptr);
}

// Goes from the menu back to the catalogue. A function without a group fails the comparison, since
// an empty optional equals no group, so such a function cannot slip into a menu list.
TEST(FunctionCatalogue, EveryGroupEntryBelongsToThatGroup) {
    for (const MenuGroupInfo& group : menuGroups()) {
        for (FunctionCode code : group.entries) {
            const FunctionInfo* info = findFunction(static_cast<std::uint8_t>(code));
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->group, group.group) << info->name;
        }
    }
}

} // namespace
} // namespace vexa
