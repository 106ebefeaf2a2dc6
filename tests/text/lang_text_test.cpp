#include "common/text/file_bytes.h"
#include "common/text/lang_catalogue.h"
#include "common/text/lang_file_cache.h"
#include "common/text/lang_text.h"
#include "platform/runtime/install_layout.h"
#include "tests/support/temp_environment.h"
#include "tests/text/text_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace vexa {
namespace {

// Gives each test a Strings.xml path under root(). The file does not exist until write() is
// called, and write() truncates it in place, while the tests that need a different file under the
// same path rename one over it.
class LangText : public test::TempEnvironment {
protected:
    std::string file() const { return (root() / "Strings.xml").string(); }
    void write(std::string_view content) const { test::writeFile(file(), content); }
    std::u16string text(std::u16string section, std::u16string key) const { return GetLangText(file(), section, key); }
};

TEST_F(LangText, LooksUpSectionAndKey) {
    write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<STRINGS>\n"
          "  <MAIN><NAME>Vexa Workbench</NAME><OK>OK</OK></MAIN>\n"
          "  <MAIN><CANCEL>second section</CANCEL></MAIN>\n"
          "  <OTHER><SPACED>\n  two lines \n</SPACED><NESTED><X>x</X></NESTED><TWICE>first</TWICE>"
          "<TWICE>second</TWICE><!-- comment --><EMPTY/></OTHER>\n"
          "</STRINGS>\n");
    struct Case {
        const char16_t* section;
        const char16_t* key;
        std::u16string expected;
    };
    // Sections are searched among the children of the root, so the root's own name, STRINGS, is
    // not a section.
    const Case cases[] = {
        {u"MAIN", u"NAME", u"Vexa Workbench"},
        {u"MAIN", u"CANCEL", u""}, // only the first MAIN section is consulted
        {u"main", u"NAME", u""},   // names are case-sensitive
        {u"MAIN", u"name", u""},
        {u"OTHER", u"SPACED", u"\n  two lines \n"},
        {u"OTHER", u"NESTED", u""},     // a key with children has no text
        {u"OTHER", u"TWICE", u"first"}, // the first key of a name wins
        {u"OTHER", u"EMPTY", u""},
        {u"OTHER", u"MISSING", u""},
        {u"MISSING", u"NAME", u""},
        {u"STRINGS", u"MAIN", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(test::utf8(text(c.section, c.key)), test::utf8(c.expected))
            << test::utf8(c.section) << "/" << test::utf8(c.key);
    }
}

TEST_F(LangText, MissingKeyIsLookedForInANestedSectionOfTheSameName) {
    // EXIT is reached by going from MAIN to its child MAIN and again to that one's child. CANCEL
    // sits in a MAIN below X, which this descent does not enter, so it stays empty.
    write("<R><MAIN><OK>top</OK><MAIN><NAME>one down</NAME><MAIN><EXIT>two down</EXIT></MAIN></MAIN>"
          "<X><MAIN><CANCEL>not a direct child</CANCEL></MAIN></X></MAIN></R>");
    EXPECT_EQ(text(u"MAIN", u"OK"), u"top");
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"one down");
    EXPECT_EQ(text(u"MAIN", u"EXIT"), u"two down");
    EXPECT_EQ(text(u"MAIN", u"CANCEL"), u"");
}

TEST_F(LangText, EveryFailureGivesEmptyText) {
    EXPECT_EQ(GetLangText("", u"MAIN", u"NAME"), u"");
    EXPECT_EQ(text(u"MAIN", u"NAME"), u""); // no file yet
    for (const char* content : {"", "<R><MAIN><NAME>x</NAME></MAIN>", "<R><MAIN><NAME>x</NAME></MAIN></R><R/>",
                                "<R><MAIN><NAME>x</NAME></MAIN></R><1>", "\xFF\xFE",
                                "<R><MAIN><NAME><![CXXXX\xF0\x9F\x98\x80Z]]></NAME></MAIN></R>"}) {
        write(content);
        EXPECT_EQ(text(u"MAIN", u"NAME"), u"") << content;
    }
}

TEST_F(LangText, ReplacingTheFileChangesTheTextAtTheNextLookup) {
    write("<R><MAIN><NAME>first</NAME></MAIN></R>");
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"first");
    const auto written = std::filesystem::last_write_time(file());
    // Same size and same modification time: only the content differs.
    write("<R><MAIN><NAME>again</NAME></MAIN></R>");
    // Puts back the time of the first write. A lookup that compared only size and modification
    // time would still answer "first", which is as long as "again".
    std::filesystem::last_write_time(file(), written);
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"again");
    const std::string replacement = (root() / "new.xml").string();
    test::writeFile(replacement, "<R><MAIN><NAME>renamed over</NAME></MAIN></R>");
    // The rename puts another file under the same path instead of rewriting the old one.
    std::filesystem::rename(replacement, file());
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"renamed over");
    std::filesystem::remove(file());
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"");
}

// The cache takes its clock as a function that counts in nanoseconds, so 3600 * 1'000'000'000 is
// one hour.
TEST_F(LangText, AKeptFileIsReadAnewWhenItsIdentityChanges) {
    // A clock an hour ahead makes every file look long settled, so only its identity can tell.
    LangFileCache cache([] { return LangFileCache::systemTime() + std::int64_t{3600} * 1'000'000'000; });
    const auto name = [&] { return cache.lookUp(file(), u"MAIN", u"NAME"); };
    write("<R><MAIN><NAME>first</NAME></MAIN></R>");
    EXPECT_EQ(name(), u"first");
    // A key the file lacks gives empty text without disturbing later lookups in the same file.
    EXPECT_EQ(cache.lookUp(file(), u"MAIN", u"OK"), u"");
    const auto written = std::filesystem::last_write_time(file());
    write("<R><MAIN><NAME>again</NAME></MAIN></R>"); // the same size
    // Two quick writes can carry the same time stamp, so the time is moved on by a second to make
    // the identity differ for certain.
    std::filesystem::last_write_time(file(), written + std::chrono::seconds(1));
    EXPECT_EQ(name(), u"again");
    const std::string replacement = (root() / "new.xml").string();
    test::writeFile(replacement, "<R><MAIN><NAME>other</NAME></MAIN></R>");
    // The new file has the size and modification time of the one it replaces, so the change has to
    // be noticed by some other part of the identity.
    std::filesystem::last_write_time(replacement, written + std::chrono::seconds(1));
    std::filesystem::rename(replacement, file());
    EXPECT_EQ(name(), u"other");
    std::filesystem::remove(file());
    // A file that is gone gives empty text, not the text read from it earlier.
    EXPECT_EQ(name(), u"");
    // The root is not ended, so the document is refused; the next write completes it and the text
    // must come back.
    write("<R><MAIN><NAME>back</NAME></MAIN>");
    EXPECT_EQ(name(), u"");
    write("<R><MAIN><NAME>back</NAME></MAIN></R>");
    EXPECT_EQ(name(), u"back");
    // Texts belong to their path: looking in a second file must not change what the first one
    // answers.
    const std::string second = (root() / "second.xml").string();
    test::writeFile(second, "<R><MAIN><NAME>second file</NAME></MAIN></R>");
    EXPECT_EQ(cache.lookUp(second, u"MAIN", u"NAME"), u"second file");
    EXPECT_EQ(name(), u"back");
}

TEST_F(LangText, AFileIsKeptOnlyOnceItHasBeenLeftAloneForAWhile) {
    write("<R><MAIN><NAME>first</NAME></MAIN></R>");
    // The test's clock starts at the later of this time and the system time, so that adding
    // SETTLE_TIME surely passes the waiting period even if the two clocks disagree.
    const std::int64_t changed = fileIdentity(file()).value().changed;
    std::int64_t now = 0;
    // The clock captures now by reference, so assigning to it moves the cache's time without
    // sleeping.
    LangFileCache cache([&] { return now; });
    const auto name = [&] { return cache.lookUp(file(), u"MAIN", u"NAME"); };
    // Just written: another write within the same tick of the file system's clock could keep every
    // part of the identity, so each lookup reads the file.
    now = std::max(changed, LangFileCache::systemTime());
    EXPECT_EQ(name(), u"first");
    EXPECT_EQ(name(), u"first");
    EXPECT_EQ(cache.reads(), 2u);
    now += LangFileCache::SETTLE_TIME;
    // The count goes from 2 to 3 here: this lookup reads once more and the file is now old enough
    // to be kept. The next two are answered from the kept copy, including the one for a key that
    // does not exist.
    EXPECT_EQ(name(), u"first");
    EXPECT_EQ(name(), u"first");
    EXPECT_EQ(cache.lookUp(file(), u"MAIN", u"OTHER"), u"");
    EXPECT_EQ(cache.reads(), 3u);
}

TEST_F(LangText, TwoThreadsLookUpWhileTheFileIsReplaced) {
    const std::string replacement = (root() / "new.xml").string();
    write("<R><MAIN><NAME>one</NAME></MAIN></R>");
    std::atomic<bool> done = false;
    std::atomic<int> wrong = 0;
    const auto lookUp = [&] {
        while (!done) {
            const std::u16string name = text(u"MAIN", u"NAME");
            // Empty text counts as wrong too, so a lookup that fails during a replacement is
            // caught as well as a mixed-up one.
            wrong += name == u"one" || name == u"two" ? 0 : 1;
        }
    };
    std::thread first(lookUp);
    std::thread second(lookUp);
    for (int round = 0; round < 200; ++round) {
        test::writeFile(replacement, round % 2 == 0 ? "<R><MAIN><NAME>two</NAME></MAIN></R>"
                                                    : "<R><MAIN><NAME>one</NAME></MAIN></R>");
        // A rename replaces the path in one step, so a reader finds either the old or the new file
        // complete. Writing to file() directly would expose half-written content.
        std::filesystem::rename(replacement, file());
    }
    // Must come before the joins, since both threads loop until it is set.
    done = true;
    first.join();
    second.join();
    EXPECT_EQ(wrong, 0);
    // Round 199 is the last and is odd, so "one" is the final content.
    EXPECT_EQ(text(u"MAIN", u"NAME"), u"one");
}

TEST_F(LangText, TheEnglishFileHoldsEveryTextTheProgramsAskFor) {
    const std::string english = languageFilePath();
    for (const LangTextKey& key : languageTextKeys()) {
        EXPECT_FALSE(GetLangText(english, std::u16string(key.section), std::u16string(key.key)).empty())
            << test::utf8(key.section) << "/" << test::utf8(key.key);
    }
    EXPECT_EQ(GetLangText(english, u"MAIN", u"NAME"), u"Vexa Workbench");
}

TEST(LanguageFilePath, IsStringsXmlInTheDataFolderOfTheInstallation) {
    EXPECT_EQ(languageFilePath(), (platform::installLayout().data / "Strings.xml").string());
    EXPECT_TRUE(std::filesystem::is_regular_file(languageFilePath())) << languageFilePath();
}

} // namespace
} // namespace vexa
