#pragma once

// A user's desktop on a private Xvfb: the simulated keyboard, Lookout recording the input it injects, and
// Workbench opened from Lookout's tray command, clicked and typed at through synthetic X input. The store
// and the injected input show what the user's changes did.

#include "common/settings/function_catalogue.h"
#include "common/settings/settings_block.h"
#include "driver/driver_client.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "tests/bus/peer_process.h"
#include "tests/input/xvfb_server.h"
#include "tests/support/eventually.h"
#include "tests/support/temp_environment.h"
#include "tests/workbench_process/x11_pointer.h"

#include <QRect>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace vexa::test {

// Generous: the machine may be busy with other builds.
inline constexpr Patience STARTING{std::chrono::milliseconds(60000), std::chrono::milliseconds(50)};

// One line Lookout injected: "key <vk> <scan> <flags>" or "mouse ...", and when, in milliseconds.
struct InjectedLine {
    std::string text;
    long atMs = 0;
};

// The programs of the session and how Lookout injects input.
struct DesktopSession {
    std::filesystem::path driver;
    std::vector<std::string> driverArguments; // after "serve"
    std::filesystem::path lookout;
    bool recordInput = true; // else Lookout injects through XTest
};

class WorkbenchDesktopTest : public TempEnvironment {
protected:
    void SetUp() override;
    void TearDown() override;

    // The build's programs, the simulated keyboard alone, and the injected input recorded.
    virtual DesktopSession session() const;
    // Called once the display is up, before the session's programs start.
    virtual void displayReady() {}

    // Opens Workbench through Lookout's tray command and waits for its main window at the top-left corner.
    void openWorkbench();

    // Clicks the key of `slot` on the keyboard picture and waits for the key-function menu.
    std::optional<QRect> openKeyMenu(int slot);
    // Picks a group with a sub-menu and its function for the key of `slot`; waits until the menus close.
    void pickSubMenuFunction(int slot, MenuGroup group, FunctionCode code);
    // Picks a group that opens its editor for the key of `slot`; the editor's screen rectangle.
    std::optional<QRect> openEditor(int slot, MenuGroup group);
    // Clicks at `point` once the control there shows its hover face within the screen area `face`. A
    // window shown a moment ago may not take a click yet (it went to the window below), so the pointer
    // rests on the control, moving a pixel back and forth as a hand does, until the control answers.
    bool clickWhenLit(QPoint point, const QRect& face);
    // The screen area `face` once the window there has painted it, so that a later change is the control's.
    QByteArray paintedPixels(const QRect& face);
    // Waits until a shown top-level window that is none of `known` appears, or until `known` is all there is.
    std::optional<QRect> waitForWindowBeside(const std::vector<QRect>& known);
    bool waitUntilOnlyShown(const std::vector<QRect>& windows);

    // Presses APPLY and waits until Lookout has reloaded and the driver marks the key of `slot`.
    void applyAndWaitForLookout(int slot);
    // Taps the key of `slot` on the simulated keyboard; Lookout's injected lines once `count` are there.
    std::vector<InjectedLine> tapAndWaitForInjected(int slot, std::size_t count);

    std::unique_ptr<SettingsBlock> stored() const;
    // Waits until the stored record of `slot` (current profile and layer) satisfies `holds`.
    bool waitForStoredRecord(int slot, const std::function<bool(const ButtonRecord&)>& holds);
    // Waits for a line of Lookout's output, or of Workbench's, which Lookout starts with its own output.
    bool sawLine(const QString& line);

    void exitLookout();

    XvfbServer m_xvfb;
    std::optional<X11Pointer> m_pointer;
    _XDisplay* m_typist = nullptr;
    platform::QtLoop m_loop;
    std::unique_ptr<platform::SocketBus> m_bus;
    std::unique_ptr<driver::DriverProcess> m_driver;
    std::unique_ptr<PeerProcess> m_lookout;
    platform::WindowHandle m_lookoutWindow = 0;
    QRect m_main;

private:
    std::filesystem::path injected() const { return root() / "injected.log"; }
    std::size_t reloads() const;
};

// The device key code of `slot` on the default keyboard.
int keyCodeOfSlot(int slot);
// Whether the driver reports the key of device key code `keyCode` (the key mask marks it).
bool marked(int keyCode);
// Where `group` sits in the key-function menu.
int menuPosition(MenuGroup group);

} // namespace vexa::test
