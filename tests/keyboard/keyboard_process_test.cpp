/*
 * Runs the real vexa-driver program in a temporary environment and judges it from outside, by its
 * log, its answers to commands, its capture socket and the output of its list command. The
 * keyboard choice reaches it either as an argument or through the registry, which a test must
 * write before it starts the driver. The cases are those in which no real keyboard can be taken,
 * so they need no device.
 */
#include "driver/driver_client.h"
#include "driver/driver_settings.h"
#include "platform/device/key_capture.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "tests/support/file_lines.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace vexa::test {
namespace {

class KeyboardProcessTest : public TempEnvironment {
protected:
    // Serves with these arguments and gives the driver's log up to its serving line.
    std::vector<std::string> serveLog(const std::vector<std::string>& arguments) {
        const std::filesystem::path log = root() / "driver.log";
        // A test may serve more than once with the same log path; a line left from the earlier run
        // could satisfy a later check.
        std::filesystem::remove(log);
        driver::DriverProcess driver(binaryDir() / "vexa-driver", arguments, log);
        EXPECT_TRUE(driver.serving());
        // The tap shows that the simulated keyboard really works, whatever the log says. Without
        // an answer the comparison fails with "(no driver)" instead of reading an empty optional.
        const auto tapped = driver::sendCommand("tap 30");
        EXPECT_EQ(tapped ? tapped->text : "(no driver)",
                  "key 30 pressed: typed by the keyboard itself\nkey 30 released: typed by the keyboard itself\n");
        driver.stop();
        return linesOf(log);
    }

    // The store is local, so it is closed again before the caller starts the driver. A failed
    // assertion here ends only this helper, not the test that called it.
    void storeKeyboard(std::uint32_t type, const std::vector<std::uint8_t>& data) {
        auto store = platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                              platform::Access::ReadWrite);
        ASSERT_TRUE(store->openKey(driver::DRIVER_KEY, platform::OpenMode::Create)
                        ->writeValue(driver::KEYBOARD_VALUE, type, data));
    }

    // Registry text is UTF-16 with its closing zero counted in the data: "simulated" has 9
    // characters, which makes 10 units and 20 bytes.
    void storeKeyboard(const std::string& text) {
        const std::u16string units = platform::utf8ToUtf16(text) + u'\0';
        std::vector<std::uint8_t> data(units.size() * 2);
        std::memcpy(data.data(), units.data(), data.size());
        storeKeyboard(platform::REG_SZ, data);
    }

    // Compares whole lines, so "serving StandardVexa with the simulated keyboard" does not match
    // the longer line that goes on with "until the keyboard".
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::ranges::find(lines, "vexa-driver: " + line) != lines.end();
    }
};

// A keyboard that is missing does not stop the driver: it names the problem, serves at once and
// says what it is still waiting for.
TEST_F(KeyboardProcessTest, WithoutTheKeyboardTheSimulatedOneServesUntilItComes) {
    const auto lines = serveLog({"--keyboard", "/nowhere/keyboard"});
    EXPECT_TRUE(has(lines, "no keyboard /nowhere/keyboard is plugged in (vexa-driver list shows the keyboards)"));
    EXPECT_TRUE(has(lines, "serving StandardVexa with the simulated keyboard until the keyboard /nowhere/keyboard "
                           "can be taken"));
}

// The argument list is empty, so only the stored value can decide. The second store replaces the
// first; a keyboard chosen by name appears in quotes in the log, one chosen by path does not.
TEST_F(KeyboardProcessTest, TheStoredChoiceServesWhenNoneIsGiven) {
    storeKeyboard("simulated");
    EXPECT_TRUE(has(serveLog({}), "serving StandardVexa with the simulated keyboard"));
    storeKeyboard("Maker Keyboard");
    EXPECT_TRUE(
        has(serveLog({}), "no keyboard \"Maker Keyboard\" is plugged in (vexa-driver list shows the keyboards)"));
}

// The key dialogs learn from the capture socket whether the driver's keys are there to take.
TEST_F(KeyboardProcessTest, TheKeyCaptureGreetsNobodyWithoutAKeyboardTaken) {
    // Both cases refuse the connection but for different reasons: with the simulated keyboard no
    // keys are offered at all, while a driver waiting for its keyboard does answer, and says that
    // it holds none.
    const struct {
        std::string keyboard;
        std::string problem;
    } cases[] = {
        {"simulated", "no driver serving a real keyboard offers its keys"},
        {"/nowhere/keyboard", "the driver holds no real keyboard"},
    };
    for (const auto& [keyboard, expected] : cases) {
        SCOPED_TRACE(keyboard);
        driver::DriverProcess driver(binaryDir() / "vexa-driver", {"--keyboard", keyboard}, root() / "driver.log");
        ASSERT_TRUE(driver.serving());
        std::string problem;
        EXPECT_FALSE(platform::capture::connect(problem).valid());
        EXPECT_EQ(problem, expected);
        driver.stop();
        // Checked after the stop, since a socket file left behind would make a later dialog find a
        // driver that is gone.
        EXPECT_FALSE(std::filesystem::exists(platform::capture::socketPath().value())) << "removed at the end";
    }
}

TEST_F(KeyboardProcessTest, ListShowsTheKeyboardsAndPassesOverAStoredValueThatIsNoText) {
    storeKeyboard(platform::REG_DWORD, {1, 0, 0, 0});
    // Standard error is joined to standard output so that the warning and the list arrive in one
    // pipe.
    const std::string command = (binaryDir() / "vexa-driver").string() + " list 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::vector<std::string> lines;
    while (std::fgets(line, sizeof(line), pipe) != nullptr) {
        lines.emplace_back(line);
    }
    // pclose gives a wait status, not an exit code, so it has to be taken apart before it is
    // compared with 0.
    const int status = pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Without this the access to the first line below could go past the end of an empty vector.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "vexa-driver: the value Keyboard of HKCU\\Software\\Ravezidurir\\Driver is not the text of a "
                        "keyboard; it is ignored\n");
    // Which keyboards follow depends on the machine that runs the test, so only the form of each
    // line is checked. The lines keep the newline that fgets leaves on them.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& text = lines[i];
        EXPECT_TRUE(text == "no keyboard found\n" || text.starts_with("* ") || text.starts_with("  ") ||
                    text.starts_with("(* "))
            << text;
    }
}

} // namespace
} // namespace vexa::test
