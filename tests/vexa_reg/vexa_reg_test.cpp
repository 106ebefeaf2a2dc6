#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

extern char** environ;

namespace vexa {
namespace {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class VexaRegTest : public test::TempEnvironment {
protected:
    Outcome vexaReg(std::vector<std::string> arguments, const std::string& input = "") const {
        const std::string program = (test::binaryDir() / "vexa-reg").string();
        const std::filesystem::path in = root() / "stdin", out = root() / "stdout", err = root() / "stderr";
        std::ofstream(in, std::ios::binary) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        Outcome run;
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        run.out = readText(out);
        run.err = readText(err);
        return run;
    }

    std::unique_ptr<platform::Registry> userStore() const {
        return platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                        platform::Access::ReadWrite);
    }
};

std::unique_ptr<SettingsBlock> randomImage(unsigned seed) {
    auto block = std::make_unique<SettingsBlock>();
    std::mt19937 random(seed);
    auto* bytes = reinterpret_cast<std::uint8_t*>(block.get());
    for (std::size_t i = 0; i < sizeof(SettingsBlock); ++i) {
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
        while (line.ends_with('\\')) {
            std::string next;
            std::getline(in, next);
            line.pop_back();
            line += next;
        }
        if (line.starts_with('[')) {
            section = line.substr(1, line.size() - 2);
            sections[section];
        } else if (line.starts_with('"')) {
            const std::size_t equals = line.find("\"=hex:");
            const std::string data = line.substr(equals + 6);
            sections[section][line.substr(1, equals - 1)] =
                data.empty() ? 0 : std::count(data.begin(), data.end(), ',') + 1;
        }
    }
    return sections;
}

TEST_F(VexaRegTest, ExportOfASavedImageShowsTheWholeLayout) {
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
    ASSERT_EQ(sections.size(), 11u);
    std::size_t total = 0;
    for (const auto& [section, values] : sections) {
        total += values.size();
    }
    EXPECT_EQ(total, 3380u);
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
    auto image = randomImage(2);
    ASSERT_TRUE(test::saveImage(*image, *userStore()).saved);
    ASSERT_EQ(
        vexaReg({"add", "HKCU\\Software\\Ravezidurir\\Extra", "/v", "Text", "/d", "C:\\Games \"x\" \xC3\xA9"}).status,
        0);
    ASSERT_EQ(
        vexaReg({"add", "HKCU\\Software\\Ravezidurir\\Extra", "/ve", "/t", "REG_DWORD", "/d", "4294967295"}).status, 0);
    const std::filesystem::path first = root() / "first.reg", second = root() / "second.reg";
    ASSERT_EQ(vexaReg({"export", "HKCU\\Software\\Ravezidurir", first.string()}).status, 0);
    ASSERT_EQ(vexaReg({"delete", "HKCU\\Software\\Ravezidurir", "/f"}).status, 0);
    ASSERT_EQ(vexaReg({"query", "HKCU\\Software\\Ravezidurir"}).status, 1);

    const Outcome imported = vexaReg({"import", first.string()});
    ASSERT_EQ(imported.status, 0) << imported.err;
    ASSERT_EQ(vexaReg({"export", "HKCU\\Software\\Ravezidurir", second.string()}).status, 0);
    EXPECT_EQ(readText(first), readText(second));
    const auto loaded = test::loadImage(*userStore());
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const std::filesystem::path file = root() / "bad.reg";
        std::ofstream(file, std::ios::binary) << c.text;
        const Outcome run = vexaReg({"import", file.string()});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("bad.reg:" + std::to_string(c.line) + ":"), std::string::npos) << run.err;
        EXPECT_EQ(vexaReg({"query", "HKCU\\Software\\Good"}).status, 1) << "a line before the bad one was written";
    }
}

TEST_F(VexaRegTest, ImportReadsUtf16TextWithItsByteOrderMark) {
    const std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\W]\r\n"
                             "\"Name\"=\"caf\xC3\xA9\"\r\n\"Bytes\"=hex:0a,0b\r\n";
    std::string utf16 = "\xFF\xFE";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == 0xC3) { // the one two-byte character: U+00E9
            utf16 += std::string("\xE9\0", 2);
            ++i;
        } else {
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
    EXPECT_EQ(settings.image().Language, 1u);
    ASSERT_TRUE(settings.SaveSettings().saved);
    EXPECT_NE(vexaReg({"query", "HKCU\\Software\\Ravezidurir\\Setting", "/v", "language"}).out.find("01000000"),
              std::string::npos);
}

TEST_F(VexaRegTest, QuestionsAnsweredNoChangeNothing) {
    ASSERT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "01"}).status, 0);
    EXPECT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "02"}, "no\n").status, 1);
    EXPECT_EQ(vexaReg({"delete", "HKCU\\K"}, "").status, 1);
    EXPECT_NE(vexaReg({"query", "HKCU\\K", "/v", "V"}).out.find("REG_BINARY    01"), std::string::npos);
    EXPECT_EQ(vexaReg({"add", "HKCU\\K", "/v", "V", "/t", "REG_BINARY", "/d", "02"}, "yes\n").status, 0);
    EXPECT_NE(vexaReg({"query", "HKCU\\K", "/v", "V"}).out.find("REG_BINARY    02"), std::string::npos);
}

TEST_F(VexaRegTest, BadArgumentsAreRefusedWithAMessage) {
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
        SCOPED_TRACE(arguments[0] + " " + (arguments.size() > 1 ? arguments[1] : ""));
        const Outcome run = vexaReg(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.err.empty());
    }
    EXPECT_FALSE(userStore()->openKey("K"));
}

TEST_F(VexaRegTest, MachineStoreIsWrittenOnlyWhenAskedAndReadByThePrograms) {
    ASSERT_EQ(vexaReg({"query", "HKLM\\Software"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(machineRegistry()));
    ASSERT_EQ(vexaReg({"add", "HKLM\\Software\\Player", "/v", "Path", "/d", "/usr/bin/player"}).status, 0);
    auto machine =
        platform::Registry::open(machineRegistry(), platform::Root::LocalMachine, platform::Access::ReadOnly);
    auto key = machine->openKey("SOFTWARE\\player");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->value("path")->type, platform::REG_SZ);
}

} // namespace
} // namespace vexa
