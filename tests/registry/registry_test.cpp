/*
 * Exercises an in-memory registry through key handles: names, value reads, deletion and
 * transactions. The tests open keys by backslash-separated path, write values as a type plus
 * bytes, and read them back one at a time or in a batch. Several tests keep a handle open while
 * the store changes beneath it, because a handle must notice a deleted key or a rolled-back write
 * and must not go on trusting what it wrote earlier.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace vexa::platform {
namespace {

// Gives a braced list a vector type, which EXPECT_EQ needs for comparing. The call's parentheses
// also keep the commas of the list from being read as separate macro arguments.
std::vector<std::uint8_t> bytes(std::initializer_list<std::uint8_t> list) {
    return list;
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own empty
// store and may reuse key names such as "K".
class RegistryTest : public ::testing::Test {
protected:
    std::unique_ptr<Registry> m_registry = Registry::openInMemory();
};

TEST_F(RegistryTest, NamesCompareWithoutAsciiCaseAndKeepTheirFirstSpelling) {
    auto key = m_registry->openKey("Software\\Ravezidurir\\Setting", OpenMode::Create);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->writeValue("ProfileCurrent", REG_BINARY, bytes({7})));
    // Differs from the first write only in case, so it must replace the value and not add a
    // second: one value remains, holding 8 under the spelling "ProfileCurrent".
    ASSERT_TRUE(key->writeValue("PROFILECURRENT", REG_BINARY, bytes({8})));

    // Opened without OpenMode::Create, so it succeeds only if the path finds the key made above in
    // its other spelling.
    auto again = m_registry->openKey("SOFTWARE\\ravezidurir\\setting");
    ASSERT_TRUE(again);
    std::array<std::uint8_t, 1> buffer{};
    EXPECT_EQ(again->readValue("profilecurrent", buffer).status, ReadStatus::Ok);
    EXPECT_EQ(buffer[0], 8);
    const auto values = again->values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "ProfileCurrent");
    EXPECT_EQ(m_registry->openKey("Software")->subkeys(), std::vector<std::string>{"Ravezidurir"});
    // Only ASCII letters fold: other characters must match exactly.
    ASSERT_TRUE(m_registry->openKey("Software\\\xC3\xA9t\xC3\xA9", OpenMode::Create));
    // In UTF-8, C3 A9 is é and C3 89 is É. The plain letter between them would fold, but the
    // accented ones differ in a byte, so this path names another key.
    EXPECT_FALSE(m_registry->openKey("Software\\\xC3\x89T\xC3\x89"));
}

// A value that fits overwrites only as many bytes as it has; one that does not fit leaves the
// buffer alone and reports the size it would need.
TEST_F(RegistryTest, ReadFillsLeadingBytesOnlyWhenTheValueFits) {
    auto key = m_registry->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->writeValue("Short", REG_BINARY, bytes({1, 2})));
    ASSERT_TRUE(key->writeValue("Exact", REG_BINARY, bytes({1, 2, 3, 4})));
    ASSERT_TRUE(key->writeValue("Long", REG_BINARY, bytes({1, 2, 3, 4, 5})));
    ASSERT_TRUE(key->writeValue("Text", REG_SZ, bytes({'A', 0, 0, 0})));
    ASSERT_TRUE(key->writeValue("Empty", REG_BINARY, {}));

    // What one read into a four-byte buffer must give. The size is that of the stored value and
    // not the number of bytes copied: "Long" reports 5 although nothing was copied.
    struct Case {
        const char* name;
        ReadStatus status;
        std::uint32_t type;
        std::size_t size;
        std::array<std::uint8_t, 4> buffer;
    };
    const Case cases[] = {
        {"Short", ReadStatus::Ok, REG_BINARY, 2, {1, 2, 0xEE, 0xEE}},
        {"Exact", ReadStatus::Ok, REG_BINARY, 4, {1, 2, 3, 4}},
        {"Long", ReadStatus::TooLong, REG_BINARY, 5, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"Text", ReadStatus::Ok, REG_SZ, 4, {'A', 0, 0, 0}},
        {"Empty", ReadStatus::Ok, REG_BINARY, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
        {"Missing", ReadStatus::Missing, 0, 0, {0xEE, 0xEE, 0xEE, 0xEE}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint8_t, 4> buffer;
        // The filler shows which bytes a read touched: after "Short" the buffer must be 1, 2,
        // 0xEE, 0xEE, with the tail neither cleared nor overwritten.
        buffer.fill(0xEE);
        const ReadResult result = key->readValue(c.name, buffer);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.type, c.type);
        EXPECT_EQ(result.size, c.size);
        EXPECT_EQ(buffer, c.buffer);
    }
}

TEST_F(RegistryTest, BatchReadGivesEachValueWhatASingleReadGives) {
    auto key = m_registry->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key->writeValue("Short", REG_BINARY, bytes({1, 2})));
    ASSERT_TRUE(key->writeValue("Long", REG_BINARY, bytes({1, 2, 3, 4, 5})));
    ASSERT_TRUE(key->writeValue("Other", REG_BINARY, bytes({9})));
    // The subkey holds a value called "Missing" while K does not, so a batch read that mixed up
    // the keys would find it and fail here.
    ASSERT_TRUE(m_registry->openKey("K\\Sub", OpenMode::Create)->writeValue("Missing", REG_BINARY, bytes({7})));

    // In any order, and in name order (the fast path), with a stored value nobody asks for; into buffers
    // that hold other bytes, the value's own bytes, or all but its last byte.
    const std::array<std::array<const char*, 4>, 2> orders{
        {{"short", "LONG", "Missing", "Short"}, {"Long", "missing", "short", "Short"}}};
    const std::array<std::array<std::uint8_t, 4>, 3> fillings{{{0xEE, 0xEE, 0xEE, 0xEE}, {1, 2, 0, 0}, {1, 0, 0, 0}}};
    for (const auto& names : orders) {
        for (const auto& filling : fillings) {
            SCOPED_TRACE(names[0]);
            SCOPED_TRACE(filling[1]);
            std::array<std::array<std::uint8_t, 4>, 4> buffers{};
            buffers.fill(filling);
            std::array<ValueRead, 4> reads{};
            for (std::size_t i = 0; i < reads.size(); ++i) {
                // The entry refers to buffers[i] and does not copy it, which is why the buffers
                // are compared directly after the batch read.
                reads[i] = {names[i], buffers[i], {}};
            }
            key->readValues(reads);
            for (std::size_t i = 0; i < reads.size(); ++i) {
                SCOPED_TRACE(std::string(reads[i].name));
                // Starts from the same filling as the batch buffer, so that the bytes a read
                // leaves alone are compared too.
                std::array<std::uint8_t, 4> single = filling;
                const ReadResult expected = key->readValue(reads[i].name, single);
                EXPECT_EQ(reads[i].result.status, expected.status);
                EXPECT_EQ(reads[i].result.type, expected.type);
                EXPECT_EQ(reads[i].result.size, expected.size);
                EXPECT_EQ(buffers[i], single);
            }
            // In both orders the two spellings of "Short" succeed, while "Long" is too long and
            // "Missing" is absent. The fixed count keeps the test from passing when both ways of
            // reading fail alike.
            EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                                    [](const ValueRead& read) { return read.result.status == ReadStatus::Ok; }),
                      2);
        }
    }
}

// A leading, trailing or doubled backslash makes an empty path part, which is refused even with
// OpenMode::Create.
TEST_F(RegistryTest, MalformedPathsOpenNothing) {
    for (const char* path : {"\\Software", "Software\\", "Software\\\\Setting", "\\"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_registry->openKey(path, OpenMode::Create));
    }
    // The empty path opens the root. Having no subkeys there shows that a refused path left no
    // half-made "Software" behind.
    EXPECT_TRUE(m_registry->openKey("")->subkeys().empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubtreeAndValues) {
    auto leaf = m_registry->openKey("A\\B\\C", OpenMode::Create);
    ASSERT_TRUE(leaf);
    ASSERT_TRUE(leaf->writeValue("V", REG_DWORD, bytes({1, 0, 0, 0})));
    ASSERT_TRUE(m_registry->openKey("A\\Sibling", OpenMode::Create));

    // Deletion ignores case like opening does. It takes B and C below it but leaves A and its
    // other child.
    EXPECT_TRUE(m_registry->deleteKey("a\\b"));
    EXPECT_FALSE(m_registry->openKey("A\\B"));
    EXPECT_FALSE(m_registry->openKey("A\\B\\C"));
    EXPECT_EQ(m_registry->openKey("A")->subkeys(), std::vector<std::string>{"Sibling"});
    // The open handle of a deleted key reads nothing and cannot write into the void.
    EXPECT_EQ(leaf->value("V"), std::nullopt);
    EXPECT_FALSE(leaf->writeValue("V", REG_DWORD, bytes({2, 0, 0, 0})));
    // Deleting a key that is already gone reports false, and so does deleting the root, which has
    // the empty path.
    EXPECT_FALSE(m_registry->deleteKey("A\\B"));
    EXPECT_FALSE(m_registry->deleteKey(""));
}

TEST_F(RegistryTest, KeyMadeAgainAfterDeleteGetsItsValuesWritten) {
    // The newest key, deleted and made again, takes the deleted one's place in the store: the value
    // written to the old key must not count as stored in the new one.
    ASSERT_TRUE(m_registry->openKey("X\\Y", OpenMode::Create)->writeValue("V", REG_BINARY, bytes({1})));
    ASSERT_TRUE(m_registry->deleteKey("X\\Y"));
    auto again = m_registry->openKey("X\\Y", OpenMode::Create);
    ASSERT_TRUE(again->writeValue("V", REG_BINARY, bytes({1})));
    // Byte 1 equals what the deleted key held, so a write skipped as unchanged would leave no
    // value to read here.
    EXPECT_EQ(again->value("V")->data, bytes({1}));
}

TEST_F(RegistryTest, UncommittedTransactionLeavesNothing) {
    auto key = m_registry->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, bytes({1})));
    {
        // Leaving this block without commit() rolls back both the changed value and the new key,
        // although each call inside reported success.
        auto transaction = m_registry->beginWrite();
        ASSERT_TRUE(transaction.active());
        ASSERT_TRUE(key->writeValue("V", REG_BINARY, bytes({2})));
        ASSERT_TRUE(m_registry->openKey("K\\New", OpenMode::Create));
    }
    EXPECT_EQ(key->value("V")->data, bytes({1}));
    EXPECT_FALSE(m_registry->openKey("K\\New"));
    // The write that was rolled back must not be remembered as stored: writing it again lands.
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, bytes({2})));
    EXPECT_EQ(key->value("V")->data, bytes({2}));
}

// Transactions nest, but they succeed or fail as one: an inner one that ends without a commit
// spoils the outer one.
TEST_F(RegistryTest, RolledBackInnerTransactionFailsTheOuterOne) {
    auto key = m_registry->openKey("K", OpenMode::Create);
    auto outer = m_registry->beginWrite();
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, bytes({1})));
    { auto inner = m_registry->beginWrite(); }
    // The outer transaction does ask to commit, yet it must report failure, and its write of V,
    // made before the inner one began, is undone as well.
    EXPECT_FALSE(outer.commit());
    EXPECT_EQ(key->value("V"), std::nullopt);
}

TEST_F(RegistryTest, TypeChangeWithSameBytesIsWritten) {
    auto key = m_registry->openKey("K", OpenMode::Create);
    ASSERT_TRUE(key->writeValue("V", REG_BINARY, bytes({1, 0, 0, 0})));
    // The bytes are the same and only the type differs, so a check for unchanged values that
    // looked at the data alone would wrongly skip this write.
    ASSERT_TRUE(key->writeValue("V", REG_DWORD, bytes({1, 0, 0, 0})));
    EXPECT_EQ(key->value("V")->type, REG_DWORD);
    EXPECT_TRUE(key->deleteValue("v"));
    EXPECT_FALSE(key->deleteValue("v"));
    // Repeats the last type and bytes written before the delete. The delete must make the key
    // forget them, or this write would be skipped and V would stay missing.
    ASSERT_TRUE(key->writeValue("V", REG_DWORD, bytes({1, 0, 0, 0})));
    EXPECT_EQ(key->value("V")->type, REG_DWORD);
}

} // namespace
} // namespace vexa::platform
