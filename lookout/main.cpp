#include "common/settings/settings_store.h"
#include "lookout/desktop_session_notifications.h"
#include "lookout/driver_link.h"
#include "lookout/function_execution.h"
#include "lookout/program_starter_shell.h"
#include "lookout/settings_source_store.h"
#include "lookout/stop_signals.h"
#include "lookout/switching_parts.h"
#include "lookout/tarn_mon_app.h"
#include "platform/bus/bus_socket.h"
#include "platform/desktop/desktop.h"
#include "platform/device/device.h"
#include "platform/log/debug_log.h"
#include "platform/loop/loop_qt.h"
#include "platform/shell/shell.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// Without a display Lookout still serves the bus and the driver; what needs a desktop is said once.
void useOffscreenWithoutDisplay() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::fputs("Lookout: no display; XTest injection is unavailable\n", stderr);
    }
}

// One desktop serves session changes, the foreground program and the hot key.
std::unique_ptr<vexa::platform::Desktop> systemDesktop() {
    std::unique_ptr<vexa::platform::Desktop> desktop = vexa::platform::createSystemDesktop();
    if (const std::optional<std::string> reason = desktop->unavailableReason()) {
        std::fprintf(stderr, "Lookout: automatic profile switching and the quick-switch hot key are unavailable: %s\n",
                     reason->c_str());
    }
    return desktop;
}

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) {
            line += ' ';
        }
        line += argv[index];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    const char* shellSetting = std::getenv("VEXA_SHELL");
    vexa::platform::ShellChoice shell = vexa::platform::createShell(
        shellSetting != nullptr ? shellSetting : "", [&loop] { return static_cast<std::int64_t>(loop.now()); },
        [](const std::string& line) { vexa::platform::debugLog(line); });
    vexa::platform::debugLog(shell.statement);
    vexa::ShellProgramStarter starter(*shell.shell);
    vexa::StoreSettingsSource settings;
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    const auto devices = vexa::platform::createSocketDeviceProvider();
    vexa::DriverLink driverLink(bus, *devices, vexa::programSettings());
    const auto desktop = systemDesktop();
    vexa::DesktopSessionNotifications session(bus, *desktop);
    vexa::CTarnMonApp* running = nullptr;
    const vexa::MainWindowLookup mainWindow = [&running]() -> vexa::MainWindowRef {
        vexa::CCorvidMon* window = running != nullptr ? running->mainWindow() : nullptr;
        return window != nullptr ? vexa::MainWindowRef{window, window->handle()} : vexa::MainWindowRef{};
    };
    vexa::SwitchingParts switching(bus, loop, *desktop, starter, driverLink, driverLink.driver(), programFolder,
                                   mainWindow);
    vexa::FunctionExecution functions(
        bus, loop, [&running] { return running != nullptr ? running->mainWindow() : nullptr; }, switching.tray(),
        driverLink, switching.switcher());
    const vexa::LookoutServices services{driverLink,
                                         driverLink,
                                         switching.tray(),
                                         switching.hotKey(),
                                         switching.switching(),
                                         functions.macros(),
                                         functions.dispatcher(),
                                         switching.companions(),
                                         session,
                                         starter,
                                         settings};
    vexa::CTarnMonApp app(bus, loop, services, programFolder);
    running = &app;
    vexa::onStopSignal(loop, [&app] {
        if (vexa::CCorvidMon* window = app.mainWindow()) {
            window->DestroyWindow();
        }
    });
    return app.Run(commandLineOf(argc, argv));
}
