/*
 * Checks how a program file gets a readable name: a Windows executable from the FileDescription in
 * its version resource, a native program from the desktop entry whose Exec line runs it. The image
 * tests build executables in memory and pass them through describeImage, which chains the image
 * reader, the resource lookup and the description query. The DescriptionFiles tests lay out a bin
 * folder and two data folders on disk and then ask for a description or a listing, with variables
 * taken from a map instead of the process environment. The DesktopEntry tests hand text or
 * variables straight to the parser and the folder list.
 */
#include "platform/shell/desktop_entry.h"
#include "platform/shell/executable_description.h"
#include "platform/shell/pe_image.h"
#include "platform/shell/version_info.h"
#include "tests/support/pe_builder.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace vexa::platform {
namespace {

using test::ImageKind;
using test::StringTable;
using Variables = std::map<std::string, std::string, std::less<>>;

// The closure keeps its own copy of the map, so a caller may pass a temporary. A variable that is
// set but empty comes back as an empty string, not as nullopt; the data folder test depends on
// that difference.
EnvironmentLookup lookupIn(const Variables& variables) {
    return [variables](std::string_view name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };
}

std::u16string describeImage(const std::vector<std::uint8_t>& image) {
    const ImageReader read = [&image](std::uint64_t offset, std::span<std::uint8_t> out) {
        // The offset is checked first so that the subtraction cannot wrap. With 100 bytes, offset
        // 90 and a 20-byte request, 20 > 10 refuses the read; offset 0xFFFFFFF0 is already refused
        // by the first half.
        if (offset > image.size() || out.size() > image.size() - offset) {
            return false;
        }
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
    return versionFileDescription(readVersionResource(read));
}

// A table is named by language and then code page in hexadecimal, while a translation value holds
// the language in its low half. So 0x04B00409 splits into 0409 and 04b0 and selects "040904b0",
// and 0x04E40407 selects "040704e4".
const std::vector<StringTable> ENGLISH_AND_GERMAN = {
    {u"040904b0", {{u"CompanyName", u"Maker"}, {u"FileDescription", u"Media Player"}}},
    {u"040704e4", {{u"FileDescription", u"Medienwiedergabe"}}},
};

TEST(ExecutableDescription, TheFirstTranslationNamesTheStringTable) {
    const struct {
        const char* name;
        std::vector<StringTable> tables;
        std::vector<std::uint32_t> translations;
        std::u16string description;
    } cases[] = {
        {"English and Unicode", ENGLISH_AND_GERMAN, {0x04B00409}, u"Media Player"},
        {"the first of two translations", ENGLISH_AND_GERMAN, {0x04E40407, 0x04B00409}, u"Medienwiedergabe"},
        {"a table name in capitals", {{u"040904B0", {{u"FileDescription", u"Caps"}}}}, {0x04B00409}, u"Caps"},
        {"key names without regard to case", {{u"040904b0", {{u"FILEDESCRIPTION", u"Loud"}}}}, {0x04B00409}, u"Loud"},
        {"no table for the translation", ENGLISH_AND_GERMAN, {0x04B00411}, u""},
        {"no translation table", ENGLISH_AND_GERMAN, {}, u""},
        {"no FileDescription", {{u"040904b0", {{u"ProductName", u"Suite"}}}}, {0x04B00409}, u""},
        {"an empty FileDescription", {{u"040904b0", {{u"FileDescription", u""}}}}, {0x04B00409}, u""},
    };
    // The cases without a match expect an empty text even where another table has a description:
    // there is no fallback to a different language.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto version = test::versionResource(c.tables, c.translations);
        EXPECT_EQ(describeImage(test::windowsExecutable(version)), c.description);
        // The 64-bit image form has a differently laid out optional header, so the way to the
        // resources differs while the answer must not.
        EXPECT_EQ(describeImage(test::windowsExecutable(version, ImageKind::Pe32Plus)), c.description);
    }
    EXPECT_EQ(describeImage(test::windowsExecutable({})), u"");
}

TEST(ExecutableDescription, DamagedImagesGiveNoDescriptionAndReadNothingOutside) {
    const auto image = test::windowsExecutable(test::versionResource(ENGLISH_AND_GERMAN, {0x04B00409}));
    // Cut anywhere: nothing, or the whole description when the cut leaves it whole.
    for (std::size_t size = 0; size < image.size(); ++size) {
        // The copy holds exactly the bytes before the cut, so the reader refuses whatever lies
        // behind it. Size 0, an empty file, is among the cuts.
        const std::u16string description =
            describeImage({image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size)});
        EXPECT_TRUE(description.empty() || description == u"Media Player") << size;
    }
    // Any one byte set to each of a few telling values; the sanitizers catch every read out of range.
    for (std::size_t at = 0; at < image.size(); ++at) {
        for (std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
            auto damaged = image;
            damaged[at] = value;
            // The result is dropped on purpose: a changed byte may lie in the description itself,
            // so no single text can be expected here.
            describeImage(damaged);
        }
    }
    // Writes four bytes, lowest first, into a fresh copy, so one damaged field never carries over
    // to the next check. The value 0xFFFF014C is stored as 4C 01 FF FF: two 16-bit fields, the
    // machine 0x014C and then the section count 0xFFFF.
    const auto withField = [&](std::size_t at, std::uint32_t value) {
        auto damaged = image;
        for (int i = 0; i < 4; ++i) {
            damaged[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
        return damaged;
    };
    // An offset this close to the 32-bit limit also catches sums that wrap: 0xFFFFFFF0 + 0x18
    // would be 8 in 32 bits, back inside the file.
    EXPECT_EQ(describeImage(withField(0x3C, 0xFFFFFFF0)), u"") << "header offset past the end";
    EXPECT_EQ(describeImage(withField(test::PE_HEADER_OFFSET + 4, 0xFFFF014C)), u"") << "65535 sections";
    // Every directory names the root directory as its sub-directory: a loop that must end.
    auto looped = image;
    // Each directory takes 24 bytes, a 16-byte header and one 8-byte entry whose target field
    // starts at byte 20. The fields written are thus at 20, 44 and 68; the value 0x80000000 has
    // the sub-directory bit set and offset 0, which is the root.
    for (std::size_t directory = 0; directory < 3; ++directory) {
        const std::size_t entry = test::RESOURCE_FILE_OFFSET + directory * 24 + 20;
        looped[entry] = looped[entry + 1] = looped[entry + 2] = 0;
        looped[entry + 3] = 0x80;
    }
    EXPECT_EQ(describeImage(looped), u"");
}

TEST(ExecutableDescription, VersionBlocksOfZeroLengthEndTheWalk) {
    auto version = test::versionResource({{u"040904b0", {{u"FileDescription", u"x"}}}}, {0x04B00409});
    // The first child of the root: after the header, the key "VS_VERSION_INFO" with its zero, two bytes
    // of padding and the 52-byte fixed part.
    const std::size_t firstChild = 6 + 2 * 16 + 2 + 52;
    // The first two bytes of a block are its length. A walk that steps forward by a length of zero
    // would stay on the same block for ever.
    version[firstChild] = version[firstChild + 1] = 0;
    EXPECT_EQ(versionFileDescription(version), u"");
    EXPECT_EQ(queryVersionValue(version, u"\\StringFileInfo"), std::nullopt);
}

// Gives each test a bin folder for programs, a user data folder and a system data folder, all
// below the temporary root.
class DescriptionFiles : public test::TempEnvironment {
protected:
    void SetUp() override {
        TempEnvironment::SetUp();
        // The folders must exist before a test writes into them, since opening an output file does
        // not create its parent folders.
        std::filesystem::create_directories(bin());
        std::filesystem::create_directories(dataHome() / "applications");
        std::filesystem::create_directories(systemData() / "applications");
    }

    std::filesystem::path bin() const { return root() / "bin"; }
    std::filesystem::path dataHome() const { return root() / "data-home"; }
    std::filesystem::path systemData() const { return root() / "data"; }

    std::filesystem::path program(const std::string& name) const {
        const auto path = bin() / name;
        write(path, "#!/bin/sh\n");
        // A newly written file has no execute permission, so it is added here to make the file
        // count as a program.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    static void write(const std::filesystem::path& path, std::string_view text) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before the next call looks at it.
        std::ofstream(path, std::ios::binary) << text;
    }

    // The id is the full file name, with its ".desktop" ending.
    void entry(const std::filesystem::path& folder, const std::string& id, std::string_view body) const {
        write(folder / "applications" / id, body);
    }

    // The lists also hold entries that must do no harm: a relative data folder and a PATH folder
    // that does not exist, each placed before the one that counts.
    std::u16string describe(const std::filesystem::path& path) const {
        return executableDescription(path.string(), lookupIn({
                                                        {"XDG_DATA_HOME", dataHome().string()},
                                                        {"XDG_DATA_DIRS", "relative/ignored:" + systemData().string()},
                                                        {"PATH", "/nonexistent:" + bin().string()},
                                                    }));
    }
};

TEST_F(DescriptionFiles, AWindowsExecutableIsDescribedByItsVersionResource) {
    const auto path = root() / "player.exe";
    const auto image = test::windowsExecutable(test::versionResource(ENGLISH_AND_GERMAN, {0x04B00409}));
    // The length is given because an image contains zero bytes, at which a view made from a bare
    // pointer would end.
    write(path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    EXPECT_EQ(describe(path), u"Media Player");
}

TEST_F(DescriptionFiles, ANativeProgramIsNamedByTheDesktopEntryThatRunsIt) {
    const auto editor = program("editor");
    const auto viewer = program("viewer");
    const auto player = program("my player");
    // The link lies outside the bin folder and its name differs from the program's, so the
    // viewer's entry matches only when the link is followed.
    std::filesystem::create_symlink(viewer, root() / "viewer-link");
    // Neither the translated Name[de] nor the Name of the action group may replace the plain Name,
    // and %F must not count as part of the program.
    entry(systemData(), "editor.desktop",
          "# found by its bare name on PATH\n[Desktop Entry]\nType=Application\nName=Text Editor\n"
          "Name[de]=Texteditor\nExec=editor %F\n[Desktop Action new]\nName=New Window\n");
    // This entry has CRLF line ends, blanks around the equals sign and a \s escape, which stands
    // for a blank in the expected name.
    entry(systemData(), "viewer.desktop",
          "[Desktop Entry]\r\nType=Application\r\nName = Picture\\sViewer\r\nExec=" +
              (root() / "viewer-link").string() + "\r\n");
    // The program's path contains a blank, so without the quotes the command would end at "my".
    entry(systemData(), "player.desktop",
          "[Desktop Entry]\nType=Application\nName=Player\nExec=\"" + player.string() + "\" --play\n");
    EXPECT_EQ(describe(editor), u"Text Editor");
    EXPECT_EQ(describe(viewer), u"Picture Viewer");
    EXPECT_EQ(describe(player), u"Player");
}

TEST_F(DescriptionFiles, EntriesThatDoNotRunTheProgramGiveNothing) {
    const auto editor = program("editor");
    const auto other = program("other");
    entry(systemData(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=Masked\nExec=editor\n");
    // The user's entry of the same name hides the system's, and it starts another program.
    entry(dataHome(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=other\n");
    // The next three entries all run the editor, and each is ruled out by one thing: the Hidden
    // key, the type, or the name of the group.
    entry(systemData(), "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=editor\nHidden=true\n");
    entry(systemData(), "link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nExec=editor\n");
    entry(systemData(), "other-group.desktop", "[Other]\nType=Application\nName=Other\nExec=editor\n");
    EXPECT_EQ(describe(editor), u"");
    // Shows that the user's entry was really read and took the system entry's place, rather than
    // both being dropped.
    EXPECT_EQ(describe(other), u"Mine");
    EXPECT_EQ(describe(program("unlisted")), u"");
    EXPECT_EQ(describe(root() / "missing"), u"");
    EXPECT_EQ(describe(root()), u"");
    const auto fifo = root() / "fifo";
    // Opening a FIFO for reading waits for a writer, and none ever comes here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(describe(fifo), u"") << "a FIFO must not block";
}

TEST_F(DescriptionFiles, InstalledApplicationsAreListedOncePerIdWithTheirBusActivationAndCategories) {
    entry(systemData(), "org.example.Tuner.desktop",
          "[Desktop Entry]\nType=Application\nName=Tuner\nExec=tuner\nDBusActivatable=true\n"
          "Categories=AudioVideo;Player;\n");
    entry(systemData(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=System Editor\nExec=editor\n");
    entry(dataHome(), "editor.desktop", "[Desktop Entry]\nType=Application\nName=Mine\nExec=other\n");
    entry(systemData(), "gone.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=x\nHidden=true\n");
    const EnvironmentLookup environment =
        lookupIn({{"XDG_DATA_HOME", dataHome().string()}, {"XDG_DATA_DIRS", systemData().string()}});
    const std::vector<InstalledEntry> entries = installedApplications(environment);
    // Four files leave two entries: the two editor.desktop files share one id, where the user's
    // wins, and the hidden one is dropped. None of the programs named in Exec exists here, so the
    // listing does not depend on finding them.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "editor");
    EXPECT_EQ(entries[0].entry.name, "Mine");
    EXPECT_FALSE(entries[0].entry.dbusActivatable);
    EXPECT_EQ(entries[1].id, "org.example.Tuner");
    EXPECT_TRUE(entries[1].entry.dbusActivatable);
    EXPECT_EQ(entries[1].entry.categories, "AudioVideo;Player;");
}

TEST(DesktopEntry, TheWindowClassIsItsFirstStartupWmClass) {
    const struct {
        const char* text;
        const char* windowClass;
    } cases[] = {
        {"[Desktop Entry]\nStartupWMClass=Navigator\nStartupWMClass=Other\n", "Navigator"},
        {"[Desktop Entry]\nStartupWMClass=With\\sBlank\n", "With Blank"},
        {"[Desktop Entry]\nName=None\n[Desktop Action New]\nStartupWMClass=Action\n", ""},
    };
    // The first value wins, escapes are decoded, and a class named in an action group does not
    // count for the entry.
    for (const auto& c : cases) {
        EXPECT_EQ(parseDesktopEntry(c.text).startupWmClass, c.windowClass) << c.text;
    }
}

// An entry is read only up to 64 KiB: a lookup runs while the user waits, across thousands of entries.
TEST_F(DescriptionFiles, AnEntryLargerThan64KiBIsSkipped) {
    const auto editor = program("editor");
    const std::string header = "[Desktop Entry]\nType=Application\nExec=editor\n";
    // Builds an entry of exactly the given size: the comment line is filled up to size - 1 bytes
    // and the newline is the last one. The two files therefore lie one byte apart on either side
    // of the limit.
    const auto padded = [&](const std::string& name, std::size_t size) {
        std::string text = header + "Name=" + name + "\n#";
        text.append(size - text.size() - 1, 'x');
        return text + "\n";
    };
    entry(systemData(), "a-large.desktop", padded("Large", 64 * 1024 + 1));
    entry(systemData(), "b-fits.desktop", padded("Fits", 64 * 1024));
    EXPECT_EQ(describe(editor), u"Fits");
}

TEST(DesktopEntry, ParsesTheKeysOfItsGroup) {
    using namespace std::string_view_literals;
    const struct {
        std::string_view text;
        const char* name;
        const char* program;
    } cases[] = {
        // A broken command line or a name with a NUL byte is not taken.
        {"[Desktop Entry]\nName=Open\nExec=\"/opt/app --x\n"sv, "Open", ""},
        {"[Desktop Entry]\nExec=/opt/app \"--x\n"sv, "", ""},
        {"[Desktop Entry]\nExec=\"/opt/q\\\\\" %U\n"sv, "", ""},
        {"[Desktop Entry]\nName=Null\nExec=/opt/app\0 --x\n"sv, "Null", ""},
        {"[Desktop Entry]\nName=Cut\0 Short\nExec=/opt/app\n"sv, "", "/opt/app"},
        {"[Desktop Entry]\nName=A\nName=B\nExec=/bin/a\nExec=/bin/b\n", "A", "/bin/a"},
        {"[Desktop Entry]\nExec=\"/opt/My App/run\" %U\n", "", "/opt/My App/run"},
        {"[Desktop Entry]\nExec=\"/opt/q\\\\\"uote\" x\n", "", "/opt/q\"uote"},
        {"[Desktop Entry]\nExec=/opt/with\\sblank\n", "", "/opt/with"},
        {"[Desktop Entry]\nExec=  \t\n", "", ""},
        {"Name=outside\n[Desktop Entry]\n#Name=comment\nName\n", "", ""},
    };
    // Exec is decoded twice, first the escapes of the value and then the quoting. In the file,
    // q\\"uote becomes q\"uote and then q"uote; in the case that ends in q\\" the same steps turn
    // the closing quote into a plain character, so the quoting never ends and no program is taken.
    // The \s turns into a blank before the line is split, which leaves "/opt/with".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DesktopEntry entry = parseDesktopEntry(c.text);
        EXPECT_EQ(entry.name, c.name) << c.text.size();
        EXPECT_EQ(entry.program, c.program);
    }
}

TEST(DesktopEntry, DataFoldersFollowTheBaseDirectoryDefaults) {
    const auto folders = [](const Variables& variables) { return dataFolders(lookupIn(variables)); };
    using Paths = std::vector<std::filesystem::path>;
    // The trailing slashes belong to the expectation, because paths with and without one do not
    // compare equal.
    EXPECT_EQ(folders({{"HOME", "/home/u"}}), (Paths{"/home/u/.local/share", "/usr/local/share/", "/usr/share/"}));
    // The list splits into "/a", an empty part, "rel" and "/b"; the empty and the relative part
    // are dropped.
    EXPECT_EQ(folders({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "/d"}, {"XDG_DATA_DIRS", "/a::rel:/b"}}),
              (Paths{"/d", "/a", "/b"}));
    // An empty variable counts as unset, and without HOME there is no user folder to put first.
    EXPECT_EQ(folders({{"XDG_DATA_HOME", ""}, {"XDG_DATA_DIRS", ""}}), (Paths{"/usr/local/share/", "/usr/share/"}));
}

} // namespace
} // namespace vexa::platform
