#include "lookout/program_starter_qt.h"
#include "lookout/services_default.h"
#include "lookout/settings_source_store.h"
#include "lookout/stop_signals.h"
#include "lookout/switching_parts.h"
#include "lookout/tarn_mon_app.h"
#include "lookout/usb_driver.h"
#include "platform/bus/bus_socket.h"
#include "platform/device/device.h"
#include "platform/loop/loop_qt.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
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

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int index = 1; index < argc; ++index) {
        line += (index > 1 ? " " : "") + std::string(argv[index]);
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    useOffscreenWithoutDisplay();
    QApplication application(argc, argv);
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    vexa::DefaultServices stubs;
    vexa::QtProgramStarter starter;
    vexa::StoreSettingsSource settings;
    const std::filesystem::path programFolder = QCoreApplication::applicationDirPath().toStdString();
    const std::unique_ptr<vexa::platform::DeviceProvider> devices = vexa::platform::createSocketDeviceProvider();
    vexa::CUSBDriver driver(*devices);
    vexa::CTarnMonApp* running = nullptr;
    const vexa::MainWindowLookup mainWindow = [&running]() -> vexa::MainWindowRef {
        vexa::CCorvidMon* window = running != nullptr ? running->mainWindow() : nullptr;
        return window != nullptr ? vexa::MainWindowRef{window, window->handle()} : vexa::MainWindowRef{};
    };
    vexa::SwitchingParts switching(bus, loop, starter, stubs, driver, programFolder, mainWindow);
    const vexa::LookoutServices services{
        stubs,   stubs, switching.tray(),       switching.hotKey(),  switching.switching(),
        stubs,   stubs, switching.companions(), switching.session(), starter,
        settings};
    vexa::CTarnMonApp app(bus, loop, services, programFolder);
    running = &app;
    vexa::onStopSignal([&app] {
        if (vexa::CCorvidMon* window = app.mainWindow()) {
            window->DestroyWindow();
        }
    });
    return app.Run(commandLineOf(argc, argv));
}
