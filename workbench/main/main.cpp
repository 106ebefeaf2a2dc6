// Workbench, the configuration program: one modal run of the main window.

#include "common/settings/program_settings.h"
#include "platform/bus/bus_socket.h"
#include "platform/log/debug_log.h"
#include "platform/loop/loop_qt.h"
#include "platform/registry/registry.h"
#include "platform/session_kind/session_kind.h"
#include "platform/shell/shell.h"
#include "workbench/controls/skin_text.h"
#include "workbench/editors/hook_library.h"
#include "workbench/editors/key_names.h"
#include "workbench/main/screen_fit.h"
#include "workbench/main/tarn_setting_app.h"
#include "workbench/main/workbench_panels.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// A variable that is set but empty counts as not set.
bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The windows are placed at absolute screen positions, which X11 allows and Wayland does not: in a
// Wayland session Workbench runs through XWayland. False when there is no display at all.
bool chooseDisplay() {
    if (isSet("QT_QPA_PLATFORM")) {
        return true;
    }
    const vexa::platform::DesktopSession session = vexa::platform::probeSession();
    if (!session.xDisplay.empty()) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        return true;
    }
    if (!session.waylandDisplay.empty()) {
        std::fputs("Workbench: no XWayland in this Wayland session; windows may not open where they belong\n", stderr);
        return true;
    }
    std::fputs("Workbench: no display (DISPLAY is not set)\n", stderr);
    return false;
}

} // namespace

int main(int argc, char** argv) {
    vexa::CTarnSettingApp app;
    if (!app.InitInstance()) {
        return app.ExitInstance();
    }
    if (!chooseDisplay()) {
        app.ExitInstance();
        return 1;
    }
    std::optional<QApplication> application(std::in_place, argc, argv);
    if (const std::optional<double> factor = vexa::scaleFactorToFit()) {
        // The desktop's scale would make the windows larger than the screen: Qt takes a scale when its
        // application object is made, so the object is made again with the largest scale that fits.
        application.reset();
        qputenv("QT_SCALE_FACTOR", QByteArray::number(*factor, 'g', 6));
        application.emplace(argc, argv);
    }
    vexa::installSkinFontSubstitutes();
    // Compiled while the window loads its settings: the first paint names the keys.
    vexa::prepareKeyNameLayout();
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    vexa::platform::ShellChoice shell =
        vexa::platform::createShellFromEnvironment([&loop] { return static_cast<std::int64_t>(loop.now()); },
                                                   [](const std::string& line) { vexa::platform::debugLog(line); });
    vexa::platform::debugLog(shell.statement);
    vexa::ProgramSettings settings(vexa::platform::userRegistry());
    vexa::platform::Registry& machine = vexa::platform::machineRegistry();
    const vexa::platform::KeyLayout& keyNames = vexa::keyNameLayout();
    app.RunMainDialog({bus, settings, *shell.shell, vexa::languageFileTexts(),
                       vexa::workbenchPanels(settings, machine, vexa::bindHookBox, keyNames), keyNames,
                       vexa::bindHookBox, vexa::aboutLinks(machine)});
    return app.ExitInstance();
}
