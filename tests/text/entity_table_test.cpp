/*
 * Compares the program's entity table with the list that Python's html.entities module prints, and
 * checks how names that differ only in case are resolved. Both tests start python3 through a pipe
 * to get the expected code points, so they depend on that interpreter being installed.
 */
#include "common/text/entity_table.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace vexa {
namespace {

// The HTML 4.01 names and code points as Python's standard library lists them, an independent source.
std::map<std::string, char32_t> pythonHtml4Entities() {
    // The newline inside the -c argument is needed, since Python does not allow a for statement
    // after a semicolon on the import line.
    const std::string command =
        std::string(PYTHON3) + " -c \"import html.entities as e\nfor n, c in e.name2codepoint.items(): print(n, c)\"";
    std::map<std::string, char32_t> entities;
    // The deleter closes the pipe on every return; unique_ptr does not call it for a null pointer.
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) {
        return entities;
    }
    char name[64];
    unsigned long codePoint = 0;
    // The width 63 leaves room for the terminator in name, and the loop ends at the first line
    // that does not give both a name and a number.
    while (std::fscanf(pipe.get(), "%63s %lu", name, &codePoint) == 2) {
        entities[name] = static_cast<char32_t>(codePoint);
    }
    return entities;
}

TEST(EntityTable, IsHtml401PlusApos) {
    std::map<std::string, char32_t> expected = pythonHtml4Entities();
    // popen starts a shell, so a missing interpreter shows up as an empty map here and not as a
    // null pipe.
    ASSERT_EQ(expected.size(), 252u) << "python3 with html.entities is needed";
    expected["apos"] = 39;
    std::map<std::string, char32_t> actual;
    for (const EntityName& entity : entityTable()) {
        // emplace reports false for a name already inserted, which catches duplicates that the map
        // comparison below would hide.
        EXPECT_TRUE(actual.emplace(test::utf8(entity.name), entity.codePoint).second) << test::utf8(entity.name);
    }
    EXPECT_EQ(actual, expected);
}

TEST(EntityTable, Has64CaseOnlyPairsResolvedCapitalFirst) {
    const std::map<std::string, char32_t> expected = pythonHtml4Entities();
    // Groups the names by their lower-case form, so auml and Auml land in one entry with two
    // members.
    std::map<std::u16string, std::vector<EntityName>> byFoldedName;
    for (const EntityName& entity : entityTable()) {
        std::u16string folded(entity.name);
        for (char16_t& c : folded) {
            c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
        }
        byFoldedName[folded].push_back(entity);
    }
    int pairs = 0;
    for (const auto& [folded, members] : byFoldedName) {
        std::u16string shouted(folded);
        for (char16_t& c : shouted) {
            c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
        }
        if (members.size() == 1) {
            // A name without a case twin is also found in capitals, as NBSP is for nbsp.
            EXPECT_EQ(entityCodePoint(shouted), members[0].codePoint) << test::utf8(folded);
            continue;
        }
        ASSERT_EQ(members.size(), 2u);
        ++pairs;
        const auto hasCapital = [](const EntityName& entity) {
            return std::any_of(entity.name.begin(), entity.name.end(),
                               [](char16_t c) { return c >= u'A' && c <= u'Z'; });
        };
        // Exactly one of the two may contain a capital, or "capital first" would not decide
        // between them.
        ASSERT_NE(hasCapital(members[0]), hasCapital(members[1])) << test::utf8(folded);
        const EntityName& capital = hasCapital(members[0]) ? members[0] : members[1];
        const EntityName& lower = hasCapital(members[0]) ? members[1] : members[0];
        EXPECT_EQ(entityCodePoint(capital.name), expected.at(test::utf8(capital.name)));
        EXPECT_EQ(entityCodePoint(lower.name), expected.at(test::utf8(lower.name)));
        // For auml and Auml the shouted form AUML must give the code point of Auml, U+00C4.
        EXPECT_EQ(entityCodePoint(shouted), capital.codePoint) << test::utf8(shouted);
    }
    EXPECT_EQ(pairs, 64);
}

} // namespace
} // namespace vexa
