/*
 * Starts Lookout: checks its folders, builds the services on top of the platform adapters, and
 * hands them to the program object whose loop runs until Lookout ends. The services hold
 * references to one another, so they are locals of main, declared after what they depend on and
 * destroyed in reverse order. The main window does not exist yet while they are built; they reach
 * it through lookups that give null until it does. What the environment offers or lacks is told on
 * standard error, and a missing display, hot key or session bus does not end the start.
 */
#include "common/settings/program_settings.h"
#include "driver/driver_client.h"
#include "lookout/control_bus_service.h"
#include "lookout/desktop_session_notifications.h"
#include "lookout/driver_start.h"
#include "lookout/function_execution.h"
#include "lookout/key_download.h"
#include "lookout/lookout_status.h"
#include "lookout/program_starter_shell.h"
#include "lookout/stop_signals.h"
#include "lookout/stored_settings.h"
#include "lookout/switching_parts.h"
#include "lookout/tarn_mon_app.h"
#include "platform/bus/bus_socket.h"
#include "platform/desktop/desktop.h"
#include "platform/device/device.h"
#include "platform/log/debug_log.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/runtime/install_layout.h"
#include "platform/runtime/runtime_dir.h"
#include "platform/runtime/user_manager.h"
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
    const vexa::platform::DesktopSession session = vexa::platform::probeSession();
    std::fprintf(stderr, "Lookout: %s\n", vexa::platform::describeSession(session).c_str());
    if (!vexa::platform::hasDisplay(session)) {
        // Qt reads this variable when the application object is constructed, so it has to be set
        // before that. The last argument replaces a value the user had set, since a platform that
        // needs a display could not start here.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
}

// One desktop serves session changes, the foreground program and the hot key.
vexa::platform::DesktopChoice systemDesktop() {
    vexa::platform::DesktopChoice choice = vexa::platform::createSystemDesktopChoice();
    for (const std::string& statement : choice.statements) {
        std::fprintf(stderr, "Lookout: %s\n", statement.c_str());
    }
    // An unavailable desktop is reported but still returned: the services are built on it either
    // way, so choice.desktop must not be null.
    if (const std::optional<std::string> reason = choice.desktop->unavailableReason()) {
        std::fprintf(stderr, "Lookout: automatic profile switching and the quick-switch hot key are unavailable: %s\n",
                     reason->c_str());
    }
    return choice;
}

// A session whose driver did not start with it gets one. VEXA_NO_DRIVER_START keeps a Lookout under test
// to the drivers its test starts.
void startDriverForSession(const vexa::platform::InstallLayout& layout) {
    // The variable's presence decides, not its value: even VEXA_NO_DRIVER_START=0 keeps the driver
    // from being started.
    if (std::getenv("VEXA_NO_DRIVER_START") != nullptr) {
        return;
    }
    const std::unique_ptr<vexa::platform::Shell> shell = vexa::platform::createDesktopShell();
    // Any answer to the status command counts as a serving driver; what the answer says is not
    // looked at. The second field also chooses the wording of the message below.
    const vexa::DriverSituation situation{vexa::driver::sendCommand("status").has_value(),
                                          vexa::platform::userManagerRuns()};
    if (vexa::StartDriverIfNoneServes(*shell, layout, situation)) {
        std::fprintf(stderr, "Lookout: no driver serves the keyboard; starting %s\n",
                     situation.userManager ? "the user unit vexa-driver.service" : "vexa-driver");
    }
}

// The control interface is there once the main window is: a second instance, which never makes one,
// never takes the bus name from the first.
void serveControlBus(vexa::ControlBusService& service, vexa::CTarnMonApp& app, vexa::CUSBDriver& driver) {
    vexa::CCorvidMon* window = app.mainWindow();
    if (window == nullptr) {
        return;
    }
    // A failed start leaves Lookout running without its control interface. The observers are set
    // only after a successful start, so changes are never published through a service that did not
    // start.
    if (const std::optional<std::string> reason = service.start(QDBusConnection::sessionBus())) {
        std::fprintf(stderr, "Lookout: the control interface on the session bus is unavailable: %s\n", reason->c_str());
        return;
    }
    window->setStateObserver([&service] { service.publishChanges(); });
    driver.setDeviceChangeObserver([&service] { service.publishChanges(); });
}

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int index = 1; index < argc; ++index) {
        if (index > 1) {
            line += ' ';
        }
        // Arguments are joined by single spaces without quoting, so "a b" as one argument and a
        // and b as two give the same line. Without arguments the line is empty.
        line += argv[index];
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    // The bus, the single-instance lock and the driver's device all live in the runtime folder, the
    // settings in the configuration folder.
    if (!vexa::platform::requireFolder(vexa::platform::deviceFolder(), "Lookout") ||
        !vexa::platform::requireFolder(vexa::platform::userRegistryFolder(), "Lookout")) {
        // This comes before anything is built, because the bus and the device provider below need
        // these folders.
        return 1;
    }
    useOffscreenWithoutDisplay();
    // QApplication takes argc by reference and removes the options Qt itself knows, such as
    // -platform, so the command line passed to Run at the end no longer holds them.
    QApplication application(argc, argv);
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    vexa::platform::ShellChoice shell =
        vexa::platform::createShellFromEnvironment([&loop] { return static_cast<std::int64_t>(loop.now()); },
                                                   [](const std::string& line) { vexa::platform::debugLog(line); });
    std::fprintf(stderr, "Lookout: %s\n", shell.statement.c_str());
    vexa::ShellProgramStarter starter(*shell.shell);
    // Lookout is idle nearly all its life and reads the store only when the settings change.
    vexa::platform::allocateStorePagesWhileBusy();
    vexa::ProgramSettings settings(vexa::platform::userRegistry(), vexa::HeldRecords::ActiveProfile);
    vexa::StoredSettings storedSettings(settings, vexa::platform::releaseIdleMemory);
    const vexa::platform::InstallLayout layout = vexa::platform::installLayout();
    const auto devices = vexa::platform::createSocketDeviceProvider();
    vexa::CUSBDriver driver(bus, *devices);
    vexa::DriverKeyDownload keys(settings.image(), driver);
    // The driver link and the key download need each other: the download is constructed with the
    // link, so the link can be given the download only afterwards.
    driver.DownloadKeysOnReopen(keys);
    const vexa::platform::DesktopChoice desktopChoice = systemDesktop();
    // This is a reference into desktopChoice, which therefore has to stay alive as long as the
    // services that use the desktop.
    const auto& desktop = desktopChoice.desktop;
    vexa::DesktopSessionNotifications session(bus, *desktop);
    vexa::StopRequest stop(loop);
    // The lookups below capture this variable by reference, not its value. They can thus be handed
    // out now and find the window later, once the program object is built and has made one.
    vexa::CTarnMonApp* running = nullptr;
    const vexa::MainWindowLookup mainWindow = [&running]() -> vexa::MainWindowRef {
        vexa::CCorvidMon* window = running != nullptr ? running->mainWindow() : nullptr;
        return window != nullptr ? vexa::MainWindowRef{window, window->handle()} : vexa::MainWindowRef{};
    };
    vexa::SwitchingParts switching(settings, storedSettings, bus, loop, *desktop, starter, keys, driver, layout,
                                   mainWindow, stop, desktopChoice.driverReportsHotKeys);
    // This follows the switching parts because it takes their tray and profile switcher, and
    // precedes the status, which copies the injection line chosen here.
    vexa::FunctionExecution functions(
        settings, bus, loop, *shell.shell, *desktop,
        [&running] { return running != nullptr ? running->mainWindow() : nullptr; }, switching.tray(), keys,
        switching.switcher(), stop);
    vexa::LookoutStatus status(settings.image(), switching.switching(), driver, loop, functions.injectionMethod());
    const vexa::LookoutServices services{driver,
                                         keys,
                                         switching.tray(),
                                         switching.hotKey(),
                                         switching.switching(),
                                         functions.macros(),
                                         functions.dispatcher(),
                                         switching.companions(),
                                         session,
                                         starter,
                                         storedSettings,
                                         switching.switcher(),
                                         status};
    startDriverForSession(layout);
    vexa::CTarnMonApp app(bus, loop, services, layout);
    // Until this assignment the lookups answer null, also for calls made while the program object
    // is being constructed.
    running = &app;
    vexa::onStopSignal(loop, stop, [&app] {
        // The window is looked up when the signal is handled, not now: it does not exist yet, and
        // a signal that finds none does nothing here.
        if (vexa::CCorvidMon* window = app.mainWindow()) {
            window->DestroyWindow();
        }
    });
    vexa::ControlBusService control(
        loop, [&app]() -> vexa::LookoutControl* { return app.mainWindow(); }, stop);
    // Posted rather than called, because the window is still missing here; the task runs once the
    // loop handles it. Its captured references stay valid since main does not return before Run
    // does.
    loop.post([&control, &app, &driver] { serveControlBus(control, app, driver); });
    return app.Run(commandLineOf(argc, argv));
}
