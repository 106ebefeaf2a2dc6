/*
 * Starts the built Lookout program as a child process and drives it from outside over the socket
 * bus. The settings must be stored and the environment set before the start, since they are the
 * ways the child learns its key assignment and where to record. The test then polls for the
 * window, posts the word, waits for the recorded lines, asks the program to exit and checks the
 * file.
 */
#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "lookout/lookout_ids.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "tests/support/file_lines.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <gmock/gmock.h>

#include <chrono>
#include <memory>

namespace vexa::test {
namespace {

using namespace platform;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Waits up to ten seconds for `done`, letting this process's bus deliver meanwhile.
template <typename Condition>
bool waitFor(Condition done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the deadline, so one that already holds succeeds without
    // sleeping.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    return true;
}

class LookoutProcessTest : public TempEnvironment {};

// The real Lookout, with its input recorded to a file, runs the single key A assigned to slot 29 when the
// driver's word 84 reaches its main window.
TEST_F(LookoutProcessTest, AKeyEventMakesTheRunningLookoutInjectTheAssignedKey) {
    auto settings = std::make_unique<SettingsBlock>();
    ButtonRecord& record = activeRecord(*settings, 29);
    record.FunctionCode = static_cast<std::uint8_t>(FunctionCode::SINGLEKEY);
    record.Events[0] = {'A', 0};
    test::saveImage(*settings, *Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadWrite));

    const std::filesystem::path keys = root() / "keys.log";
    QProcess lookout;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEXA_INPUT", QString::fromStdString("record:" + keys.string()));
    environment.insert("VEXA_SHELL", QString::fromStdString("record:" + (root() / "shell.log").string()));
    lookout.setProcessEnvironment(environment);
    lookout.start(QString::fromStdString((binaryDir() / "Lookout").string()), {});
    ASSERT_TRUE(lookout.waitForStarted());

    QtLoop loop;
    SocketBus bus(loop);
    WindowHandle window = 0;
    // The child creates its window some time after it has started, so the search is repeated until
    // the handle is no longer 0.
    ASSERT_TRUE(waitFor([&] { return (window = bus.findWindow(std::nullopt, LOOKOUT_WINDOW_TITLE)) != 0; }));
    ASSERT_TRUE(bus.postMessage(window, UM_DEVICE_EVENT, 84, 0));
    // This check is not fatal, so that the child is still asked to exit when the lines fail to
    // appear.
    EXPECT_TRUE(waitFor([&] { return linesOf(keys).size() >= 2; }));

    bus.postMessage(window, WM_COMMAND, ID_TRAY_EXIT, 0);
    // A child that ignores the exit command for ten seconds is killed, so it does not outlive the
    // test.
    if (!lookout.waitForFinished(10000)) {
        lookout.kill();
        lookout.waitForFinished();
    }
    // The file is read again after the child has ended, so a surplus line written late is counted
    // too.
    const std::vector<std::string> lines = linesOf(keys);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines, ElementsAre(ContainsRegex(" key 0x41 0x1E 0$"), ContainsRegex(" key 0x41 0x1E 2$")));
    // Real time passes here, so only the lower bound is certain: with lines at 1200 and 1253 the
    // difference of 53 passes.
    EXPECT_GE(std::stoll(lines[1]) - std::stoll(lines[0]), 50);
    EXPECT_THAT(lookout.readAllStandardError().toStdString(),
                HasSubstr("Lookout: input: recording to " + keys.string()));
}

} // namespace
} // namespace vexa::test
