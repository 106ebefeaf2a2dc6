/*
 * Runs the built vexa-reg program as a child process and checks its exit status, its messages and
 * what it leaves in the user and machine stores. A test normally calls vexaReg, which starts a run
 * and waits for it; the test of simultaneous writers calls startVexaReg and finishVexaReg itself,
 * with its own tag for each run. The two halves share no object, only the process id and the files
 * named after the tag under root(). Results are read back through further runs, through the
 * exported text, or directly through platform::Registry, so that the program is not checked only
 * against itself.
 */
#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace vexa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What a run left behind. The status stays -1 when there is no exit code to report, as after a
// failed fork or an end by a signal, so it cannot be mistaken for the 0 and 1 that the tests
// expect.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as they are, which the comparisons of exports rely on. A file that
// cannot be opened reads as an empty string.
std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A limit of the resources of a run (setrlimit), such as a smaller stack.
struct Limit {
    int resource;
    rlim_t value;
};

// The files stdin, stdout and stderr of a run are overwritten by the next run with the same tag,
// so runs that are alive together need different tags.
class VexaRegTest : public test::TempEnvironment {
protected:
    // Starts vexa-reg with `input` on its standard input; its output goes to files named after `tag`. A
    // run `held` waits stopped until it is sent SIGCONT, so that several can be let go at one moment.
    pid_t startVexaReg(std::vector<std::string> arguments, const std::string& input = "", const std::string& tag = "",
                       std::optional<Limit> limit = std::nullopt, bool held = false) const {
        const std::string program = (test::binaryDir() / "vexa-reg").string();
        const std::filesystem::path in = root() / ("stdin" + tag);
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the child can open the file.
        std::ofstream(in, std::ios::binary) << input;
        // The array holds pointers into `program` and `arguments`, not copies; neither may change
        // until execv has used them. `arguments` is taken by value so that its strings are
        // writable, as the char* elements need.
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        // execv finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        // The paths are built before the fork, so that the child has little left to do but system
        // calls.
        const std::string out = (root() / ("stdout" + tag)).string(), err = (root() / ("stderr" + tag)).string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int files[] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                                 open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
            // Puts the three files in the places of standard input, output and error, in the order
            // of the array; these descriptors stay open across execv.
            for (int fd = 0; fd < 3; ++fd) {
                dup2(files[fd], fd);
            }
            // The limit is set in the child alone and is kept across execv, as is an ignored
            // signal, so vexa-reg runs under it while the test process does not.
            if (limit) {
                // Soft and hard limit are the same, so the program cannot simply raise its soft
                // limit again.
                const rlimit value{limit->value, limit->value};
                setrlimit(limit->resource, &value);
                // A write beyond a file size limit then fails as on a full disk instead of ending the run.
                signal(SIGXFSZ, SIG_IGN);
            }
            if (held) {
                raise(SIGSTOP);
            }
            execv(program.c_str(), argv.data());
            // Reached only if execv fails. _exit leaves out the exit handlers and the buffered
            // output that the child has inherited from the test process, which would otherwise run
            // or be written twice.
            _exit(127);
        }
        int status = 0;
        if (held) {
            // WUNTRACED makes waitpid return when the child stops, not only when it ends. Without
            // this wait the caller's SIGCONT could come before the SIGSTOP and have no effect, and
            // the child would then stay stopped.
            waitpid(pid, &status, WUNTRACED);
        }
        return pid;
    }

    // Waits for a run from startVexaReg and collects its result; `tag` must be the one it was
    // started with. The output is read after the wait, when the program has written all it will
    // write.
    Outcome finishVexaReg(pid_t pid, const std::string& tag = "") const {
        Outcome run;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid) {
            // WEXITSTATUS has a meaning only after a normal exit, so a crash is reported as -1.
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        run.out = readText(root() / ("stdout" + tag));
        run.err = readText(root() / ("stderr" + tag));
        return run;
    }

    Outcome vexaReg(std::vector<std::string> arguments, const std::string& input = "",
                    std::optional<Limit> limit = std::nullopt) const {
        // With the default empty input the program meets the end of its input at once if it asks a
        // question, so a run does not hang waiting for an answer.
        return finishVexaReg(startVexaReg(std::move(arguments), input, "", limit));
    }

    // Opens the store on each call. Used as a temporary, as in `userStore()->openKey(...)`, the
    // registry lives until the end of the full expression.
    std::unique_ptr<platform::Registry> userStore() const {
        return platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                        platform::Access::ReadWrite);
    }
};

// Fills the whole block with bytes that depend on the seed alone: std::mt19937 gives the same
// sequence everywhere, so a failure can be repeated. The bytes heed no field's range, so a field
// may hold a value no user could choose.
std::unique_ptr<SettingsBlock> randomImage(unsigned seed) {
    auto block = std::make_unique<SettingsBlock>();
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.get());
    for (std::size_t i = 0; i < sizeof(SettingsBlock); ++i) {
        // Each draw has 32 bits, of which the cast keeps the lowest eight.
        bytes[i] = static_cast<std::uint8_t>(random());
    }
    return block;
}

// The values of an exported .reg text: section, value name and byte count of hex values.
std::map<std::string, std::map<std::string, std::size_t>> exportedValues(const std::string& text) {
    std::map<std::string, std::map<std::string, std::size_t>> sections;
    std::istringstream in(text);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        // A backslash at the end joins the next line to this one, again and again while the joined
        // line still ends in one. The indentation of the next line stays in, which does no harm as
        // only commas are counted.
        while (line.ends_with('\\')) {
            std::string next;
            std::getline(in, next);
            line.pop_back();
            line += next;
        }
        if (line.starts_with('[')) {
            section = line.substr(1, line.size() - 2);
            // Naming the section creates its entry, so a key without values is counted too.
            sections[section];
        } else if (line.starts_with('"')) {
            // Finds the closing quote of the name together with the start of the data, and so
            // expects values in the plain `hex:` form. For `"Keymap"=hex:05` it is at 7: the name
            // is the 6 characters from 1, the data starts at 13 and has no comma, which makes one
            // byte.
            const std::size_t equals = line.find("\"=hex:");
            const std::string data = line.substr(equals + 6);
            sections[section][line.substr(1, equals - 1)] =
                data.empty() ? 0 : std::count(data.begin(), data.end(), ',') + 1;
        }
    }
    return sections;
}

TEST_F(VexaRegTest, ExportOfASavedImageShowsTheWholeLayout) {
    // The eight hex digits are the four bytes expected for Language below. The value is added
    // before the image is saved, so the check also shows that it is still there after the save.
    ASSERT_EQ(vexaReg({"add", "HKCU\\Software\\Ravezidurir\\Setting", "/v", "Language", "/t", "REG_BINARY", "/d",
                       "01000000", "/f"})
                  .status,
              0);
    ASSERT_TRUE(test::saveImage(*randomImage(1), *userStore()).saved);
    const std::filesystem::path file = root() / "settings.reg";
    const Outcome run = vexaReg({"export", "HKEY_CURRENT_USER\\Software\\Ravezidurir\\Setting", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;

    const std::string text = readText(file);
    EXPECT_TRUE(text.starts_with(
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Ravezidurir\\Setting]\n"));
    const auto sections = exportedValues(text);
    // The counts agree with ten sections of 337 values, like Profile9, which make 3370, and 10
    // values in the Setting key itself.
    ASSERT_EQ(sections.size(), 11u);
    std::size_t total = 0;
    for (const auto& [section, values] : sections) {
        total += values.size();
    }
    EXPECT_EQ(total, 3380u);
    // `at` throws for a name that is missing, which fails the test.
    const auto& header = sections.at("HKEY_CURRENT_USER\\Software\\Ravezidurir\\Setting");
    EXPECT_EQ(header.at("Language"), 4u);
    EXPECT_EQ(header.at("ProfileCurrent"), 1u);
    EXPECT_EQ(header.at("SwitchCode"), 3u);
    const auto& profile = sections.at("HKEY_CURRENT_USER\\Software\\Ravezidurir\\Setting\\Profile9");
    EXPECT_EQ(profile.size(), 337u);
    EXPECT_EQ(profile.at("Name"), 520u);
    EXPECT_EQ(profile.at("Keymap"), 1u);
    EXPECT_EQ(profile.at("Layer2Button109"), 1592u);
}

TEST_F(VexaRegTest, ImportOfAnExportGivesBackTheSameStore) {
    // Exports a tree, deletes it, imports it and exports it again. Random settings test the binary
    // values; the Extra key adds a text with a backslash, quotes and a two-byte character, and a
    // default value of the largest 32-bit number.
    auto image = randomImage(2);
    ASSERT_TRUE(test::saveImage(*image, *userStore()).saved);
    ASSERT_EQ(
        vexaReg({"add", "HKCU\\Software\\Ravezidurir\\Extra", "/v", "Text", "/d", "C:\\Games \"x\" \xC3\xA9"}).status,
        0);
    ASSERT_EQ(
        vexaReg({"add", "HKCU\\Software\\Ravezidurir\\Extra", "/ve", "/t", "REG_DWORD", "/d", "4294967295"}).status, 0);
    const std::filesystem::path first = root() / "first.reg", second = root() / "second.reg";
    ASSERT_EQ(vexaReg({"export", "HKCU\\Software\\Ravezidurir", first.string()}).status, 0);
    // The tree has to be gone before the import, or the old keys could make the second export
    // right although the import did nothing. The query's status 1 confirms it.
    ASSERT_EQ(vexaReg({"delete", "HKCU\\Software\\Ravezidurir", "/f"}).status, 0);
    ASSERT_EQ(vexaReg({"query", "HKCU\\Software\\Ravezidurir"}).status, 1);

    const Outcome imported = vexaReg({"import", first.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(vexaReg({"export", "HKCU\\Software\\Ravezidurir", second.string()}).status, 0);
    // Compares the texts byte for byte, so the order of keys and values has to be the same in both
    // exports too.
    EXPECT_EQ(readText(first), readText(second));
    const auto loaded = test::loadImage(*userStore());
    // Saves what was loaded and loads it again, then compares these two images. The random image
    // is not compared as a whole, so the test does not demand that arbitrary bytes come back
    // unchanged; one RepeatCount is checked against it directly.
    ASSERT_TRUE(test::saveImage(*loaded, *userStore()).saved);
    const auto reloaded = test::loadImage(*userStore());
    EXPECT_EQ(std::memcmp(loaded.get(), reloaded.get(), sizeof(SettingsBlock)), 0);
    EXPECT_EQ(loaded->Profiles[5].Buttons[1][17].RepeatCount, image->Profiles[5].Buttons[1][17].RepeatCount);
    const Outcome query = vexaReg({"query", "HKCU\\Software\\Ravezidurir\\Extra"});
    EXPECT_NE(query.out.find("    Text    REG_SZ    C:\\Games \"x\" \xC3\xA9\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("    (Default)    REG_DWORD    0xffffffff\n"), std::string::npos) << query.out;
}

TEST_F(VexaRegTest, ImportRefusesAMalformedFileWholeAndNamesTheLine) {
    struct Case {
        const char* description;
        std::string text;
        int line;
    };
    const std::string header =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Good]\n\"Kept\"=hex:01\n";
    const Case cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\Software\\Good]\n\"Kept\"=hex:01\n", 1},
        {"bad hex digit", header + "\"Bad\"=hex:01,0g\n", 5},
        {"byte too large", header + "\"Bad\"=hex:100\n", 5},
        {"hex continued onto a bad line", header + "\"Bad\"=hex:01,\\\n  02,,03\n", 5},
        {"unterminated name", header + "\"Bad=hex:01\n", 5},
        {"unterminated string", header + "\"Bad\"=\"text\n", 5},
        {"text after a string", header + "\"Bad\"=\"text\" x\n", 5},
        {"dword too long", header + "\"Bad\"=dword:123456789\n", 5},
        {"unknown root", header + "[HKEY_USERS\\X]\n", 5},
        {"empty key name inside a path", header + "[HKEY_CURRENT_USER\\A\\\\B]\n", 5},
        {"stray line", header + "Kept=1\n", 5},
        {"value before any section", "Windows Registry Editor Version 5.00\n\"Bad\"=hex:01\n", 2},
        {"invalid UTF-8", header + "\"Bad\"=\"\xC3\x28\"\n", 5},
        {"invalid UTF-8 in a continued line", header + "\"Bad\\\n\xC3\x28\"=hex:01\n", 6},
        {"hex item of many digits", header + "\"Bad\"=hex:fffffffffffffffffff\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::filesystem::path file = root() / "bad.reg";
        std::ofstream(file, std::ios::binary) << c.text;
        const Outcome run = vexaReg({"import", file.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("bad.reg:" + std::to_string(c.line) + ":"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("; nothing was imported.\n"), std::string::npos) << run.err;
        // Status 1 means that the key does not exist. The cases share one store, so a key written
        // in one case would make the later ones fail too.
        EXPECT_EQ(vexaReg({"query", "HKCU\\Software\\Good"}).status, 1) << "a line before the bad one was written";
    }
}

TEST_F(VexaRegTest, ImportReadsUtf16TextWithItsByteOrderMark) {
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\W]\r\n"
                             "\"Name\"=\"caf\xC3\xA9\"\r\n\"Bytes\"=hex:0a,0b\r\n";
    // The byte order mark of little-endian UTF-16; the low byte of each character comes first
    // below.
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        // char may be signed, and 0xC3 would then be negative and never equal to the constant.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0xC3) { // the one two-byte character: U+00E9
            // The length is given because the text holds a zero byte, at which the string would
            // otherwise end. C3 A9 becomes E9 00, and the extra step of `i` passes over A9.
            utf16 += std::string("\xE9\0", 2);
            ++i;
        } else {
            // The other characters are ASCII, so their UTF-16 form is the byte and a zero: W,
            // 0x57, becomes 57 00.
            utf16 += std::string(1, static_cast<char>(byte)) + std::string(1, '\0');
        }
    }
    const std::filesystem::path file = root() / "utf16.reg";
    std::ofstream(file, std::ios::binary) << utf16;
    const Outcome run = vexaReg({"import", file.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const Outcome query = vexaReg({"query", "HKCU\\Software\\W"});
    EXPECT_NE(query.out.find("    Name    REG_SZ    caf\xC3\xA9\n"), std::string::npos) << query.out;
    EXPECT_NE(query.out.find("    Bytes    REG_BINARY    0A0B\n"), std::string::npos) << query.out;
}

TEST_F(VexaRegTest, InstallerSetsLanguageThatLoadSettingsReads) {
    const Outcome run = vexaReg(
        {"add", "HKCU\\Software\\Ravezidurir\\Setting", "/v", "Language", "/t", "REG_BINARY", "/d", "01000000", "/f"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto store = userStore();
    ProgramSettings settings(*store);
    settings.LoadSettings();
    // The bytes 01 00 00 00 are read as a number with its lowest byte first, which gives 1.
    EXPECT_EQ(settings.image().Language, 1u);
    ASSERT_TRUE(settings.SaveSettings().saved);
    // Asks for the name in lower case, so this also checks that names match whatever their case,
    // and that saving the settings keeps the value.
    EXPECT_NE(vexaReg({"query", "HKCU\\Software\\Ravezidurir\\Setting", "/v", "language"}).out.find("01000000"),
              std::string::npos);
}

TEST_F(VexaRegTest, QuestionsAnsweredNoChangeNothing) {
    // There is neither /f nor an answer here, yet the run succeeds: adding a value that does not
    // exist asks nothing. Overwriting it does ask, and for a delete the end of the input counts as
    // no.
    ASSERT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "01"}).status, 0);
    EXPECT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "02"}, "no\n").status, 1);
    EXPECT_EQ(vexaReg({"delete", "HKCU\\K"}, "").status, 1);
    EXPECT_NE(vexaReg({"query", "HKCU\\K", "/v", "V"}).out.find("REG_BINARY    01"), std::string::npos);
    EXPECT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "02"}, "yes\n").status, 0);
    EXPECT_NE(vexaReg({"query", "HKCU\\K", "/v", "V"}).out.find("REG_BINARY    02"), std::string::npos);
}

TEST_F(VexaRegTest, BadArgumentsAreRefusedWithAMessage) {
    // Among these, 123 has an odd number of digits and so is no whole number of bytes, and
    // 4294967296 is one more than 32 bits can hold. The others have an unknown root, type or
    // command, or too few or too many arguments.
    const std::vector<std::vector<std::string>> cases = {
        {"query", "HKEY_USERS\\X"},
        {"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "123"},
        {"add", "HKCU\\K", "/v", "V", "/t", "REG_DWORD", "/d", "4294967296"},
        {"add", "HKCU\\K", "/v", "V", "/t", "REG_QWORD", "/d", "1"},
        {"add", "HKCU\\K", "/v"},
        {"query", "HKCU\\K", "extra"},
        {"export", "HKCU\\K"},
        {"frobnicate"},
    };
    for (const auto& arguments : cases) {
        // A command given alone has no second argument to show.
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        const Outcome run = vexaReg(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.err.empty());
    }
    // One check for the whole list: a refused add must not leave even the empty key.
    EXPECT_FALSE(userStore()->openKey("K"));
}

TEST_F(VexaRegTest, MachineStoreIsWrittenOnlyWhenAskedAndReadByThePrograms) {
    ASSERT_EQ(vexaReg({"query", "HKLM\\Software"}).status, 1);
    // A query of a store that does not exist must not create its file.
    EXPECT_FALSE(std::filesystem::exists(machineRegistry()));
    ASSERT_EQ(vexaReg({"add", "HKLM\\Software\\Player", "/v", "Path", "/d", "/usr/bin/player"}).status, 0);
    auto machine =
        platform::Registry::open(machineRegistry(), platform::Root::LocalMachine, platform::Access::ReadOnly);
    // Key and value are asked for in a different case than they were added in, and no /t was
    // given, so REG_SZ is the default type.
    auto key = machine->openKey("SOFTWARE\\player");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->value("path")->type, platform::REG_SZ);
}

// A key path of `levels` names "d" below `top`.
std::string deepPath(std::string top, int levels) {
    // deepPath("Software", 2) gives `Software\d\d`; with no levels the result is `top` itself.
    for (int level = 0; level < levels; ++level) {
        top += "\\d";
    }
    return top;
}

std::size_t linesStartingWith(const std::string& text, const std::string& start) {
    std::size_t count = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        count += line.starts_with(start) ? 1 : 0;
    }
    return count;
}

TEST_F(VexaRegTest, KeysOfAnyDepthAreShownAndExportedWhileAddAndImportStopAtTheLimit) {
    // Deeper than vexa-reg makes keys, as a store made elsewhere may hold them. The runs get a small stack,
    // which a walk that recursed once per level would overflow.
    ASSERT_TRUE(userStore()
                    ->openKey(deepPath("Software", 1000), platform::OpenMode::Create)
                    ->writeValue("v", platform::REG_DWORD, Bytes{1, 0, 0, 0}));
    // 512 << 10 is 524288 bytes, or 512 KiB.
    const Limit smallStack{RLIMIT_STACK, 512 << 10};
    const std::filesystem::path file = root() / "deep.reg";
    const Outcome exported = vexaReg({"export", "HKCU\\Software", file.string()}, "", smallStack);
    ASSERT_EQ(exported.status, 0) << exported.err.substr(0, 2000);
    const std::string text = readText(file);
    // Software itself and the 1000 keys below it.
    EXPECT_EQ(linesStartingWith(text, "[HKEY_CURRENT_USER\\Software"), 1001u);
    EXPECT_TRUE(text.ends_with("[HKEY_CURRENT_USER\\" + deepPath("Software", 1000) + "]\n\"v\"=dword:00000001\n"));
    const Outcome query = vexaReg({"query", "HKCU\\Software", "/s"}, "", smallStack);
    ASSERT_EQ(query.status, 0) << query.err.substr(0, 2000);
    EXPECT_EQ(linesStartingWith(query.out, "HKEY_CURRENT_USER\\Software"), 1001u);
    EXPECT_NE(query.out.find("    v    REG_DWORD    0x1\n"), std::string::npos);

    // Levels are counted below the root: 512 names are accepted and 513 refused. In the import
    // below, Software is one level and 512 more follow, so it is one too deep as well.
    EXPECT_EQ(vexaReg({"add", deepPath("HKCU", 512), "/f"}).status, 0);
    const Outcome added = vexaReg({"add", deepPath("HKCU", 513), "/f"});
    EXPECT_EQ(added.status, 1);
    EXPECT_NE(added.err.find("deeper than 512 levels"), std::string::npos) << added.err.substr(0, 200);
    // With an empty top the path starts with a backslash, which substr removes. The first 512
    // levels exist from the accepted add, so this looks for the last one alone.
    EXPECT_FALSE(userStore()->openKey(deepPath("", 513).substr(1)));
    std::ofstream(root() / "too-deep.reg")
        << "Windows Registry Editor Version 5.00\n\n[" << deepPath("HKEY_CURRENT_USER\\Software", 512) << "]\n";
    const Outcome imported = vexaReg({"import", (root() / "too-deep.reg").string()});
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find("too-deep.reg:3: the key is deeper than 512 levels"), std::string::npos)
        << imported.err;
}

TEST_F(VexaRegTest, TextWithLineBreaksImportsBackFromItsExportAndNamesWithThemAreRefused) {
    // Holds the three kinds of line break: a line feed, a carriage return with a line feed, and a
    // carriage return alone.
    ASSERT_EQ(vexaReg({"add", "HKCU\\Software\\Lines", "/v", "Text", "/d", "one\ntwo\r\nthree\r"}).status, 0);
    const Bytes stored = userStore()->openKey("Software\\Lines")->value("Text")->data;
    const std::filesystem::path file = root() / "lines.reg";
    ASSERT_EQ(vexaReg({"export", "HKCU\\Software\\Lines", file.string()}).status, 0);
    // Type 1 is REG_SZ, written as UTF-16 bytes rather than quoted text: 6f,00 is o, 6e,00 is n,
    // 65,00 is e and 0a,00 the line feed.
    EXPECT_NE(readText(file).find("\"Text\"=hex(1):6f,00,6e,00,65,00,0a,00"), std::string::npos) << readText(file);
    ASSERT_EQ(vexaReg({"delete", "HKCU\\Software\\Lines", "/f"}).status, 0);
    const Outcome imported = vexaReg({"import", file.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const auto value = userStore()->openKey("Software\\Lines")->value("Text");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, platform::REG_SZ);
    EXPECT_EQ(value->data, stored);

    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"add", "HKCU\\Software\\Lines", "/v", "two\nlines", "/d", "x"}, {"add", "HKCU\\Software\\Two\nLines"}}) {
        const Outcome refused = vexaReg(arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_NE(refused.err.find("cannot hold a line break"), std::string::npos) << refused.err;
    }
    EXPECT_FALSE(userStore()->openKey("Software\\Lines")->value("two\nlines"));
    EXPECT_FALSE(userStore()->openKey("Software\\Two\nLines"));

    // A program may still write such a name; its export is refused rather than written so that it
    // cannot be imported.
    ASSERT_TRUE(userStore()->openKey("Software\\Lines")->writeValue("two\nlines", platform::REG_BINARY, Bytes{1}));
    const std::filesystem::path refusedFile = root() / "refused.reg";
    // Exports the parent of the key with the bad name, so the name is met during the walk. Even
    // then no file may be left, not even the part before it.
    const Outcome refused = vexaReg({"export", "HKCU\\Software", refusedFile.string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("holds a line break"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(refusedFile));
}

TEST_F(VexaRegTest, ImportIntoBothStoresChangesNeitherWhenOneCannotBeWritten) {
    // Both stores are made beforehand, so the limited import below has to change existing stores
    // and not create them.
    ASSERT_EQ(vexaReg({"add", "HKLM\\Software\\Before", "/f"}).status, 0);
    ASSERT_EQ(vexaReg({"add", "HKCU\\Software\\Before", "/f"}).status, 0);
    // The machine's change needs a few pages, the user's 1 MiB: with files limited to 512 KiB the disk is
    // full for the second store only.
    std::string large = "00";
    // Starts at 1 as the first item is already there, which gives 1 << 20 items, each one byte of
    // data.
    for (int i = 1; i < (1 << 20); ++i) {
        large += ",00";
    }
    const std::filesystem::path file = root() / "both.reg";
    std::ofstream(file) << "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Both]\n"
                        << "\"Small\"=dword:00000001\n\n[HKEY_CURRENT_USER\\Software\\Both]\n\"Large\"=hex:" << large
                        << "\n";
    // The limit holds for what the child writes, not for what it reads, so the import file itself
    // may be larger than 512 KiB.
    const Outcome full = vexaReg({"import", file.string()}, "", Limit{RLIMIT_FSIZE, 512 << 10});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("Cannot write the store of HKEY_CURRENT_USER; nothing was imported."), std::string::npos)
        << full.err;
    EXPECT_EQ(vexaReg({"query", "HKLM\\Software\\Both"}).status, 1) << "the machine's store was changed alone";
    EXPECT_EQ(vexaReg({"query", "HKCU\\Software\\Both"}).status, 1);

    // The same file without the limit, which shows that the refusal came from the full disk and
    // not from the text.
    const Outcome whole = vexaReg({"import", file.string()});
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_EQ(vexaReg({"query", "HKLM\\Software\\Both", "/v", "Small"}).status, 0);
    EXPECT_EQ(userStore()->openKey("Software\\Both")->value("Large")->data.size(), 1u << 20);
}

TEST_F(VexaRegTest, ImportRefusesInputLargerThanItsBound) {
    const std::filesystem::path sparse = root() / "huge.reg";
    std::ofstream(sparse) << "Windows Registry Editor Version 5.00\n";
    // One byte over 128 MiB. Growing the file this way leaves a hole that reads as zeros, on most
    // file systems without taking the disk space.
    std::filesystem::resize_file(sparse, (128u << 20) + 1);
    // /dev/zero reports no useful size and never ends, so the bound has to be kept while reading,
    // not only by looking at the file size.
    for (const std::filesystem::path& file : {sparse, std::filesystem::path("/dev/zero")}) {
        SCOPED_TRACE(file.string());
        const Outcome run = vexaReg({"import", file.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(file.string() + " is larger than 128 MiB"), std::string::npos) << run.err;
    }
}

TEST_F(VexaRegTest, ProgramsCreatingTheStoreTogetherKeepEveryWrite) {
    constexpr int PROGRAMS = 3;
    // Whether the runs collide depends on their timing, so the race is repeated.
    for (int round = 0; round < 15; ++round) {
        // Takes the store away, so that the programs of each round compete to create it.
        std::filesystem::remove_all(configHome() / "vexa");
        std::vector<pid_t> runs;
        for (int program = 0; program < PROGRAMS; ++program) {
            runs.push_back(startVexaReg({"add", "HKCU\\K", "/v", "V" + std::to_string(program), "/d", "x", "/f"}, "",
                                        std::to_string(program), std::nullopt, true));
        }
        // startVexaReg has returned for each run only once it was stopped, so here all of them are
        // waiting and start almost together.
        for (const pid_t run : runs) {
            kill(run, SIGCONT);
        }
        for (int program = 0; program < PROGRAMS; ++program) {
            const Outcome run = finishVexaReg(runs[program], std::to_string(program));
            EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.err;
        }
        const auto store = userStore();
        const auto key = store->openKey("K");
        ASSERT_TRUE(key);
        // The runs write V0, V1 and V2 into one key. If one overwrote the store with a state read
        // before another's write, fewer than three values would be left although each run reported
        // success.
        EXPECT_EQ(key->values().size(), static_cast<std::size_t>(PROGRAMS)) << "round " << round;
    }
}

} // namespace
} // namespace vexa
