#include "lookout/osd_notice.h"
#include "osd/notice_widget.h"
#include "osd/osd_receiver.h"
#include "platform/bus/bus_socket.h"
#include "platform/loop/loop_qt.h"
#include "platform/runtime/runtime_dir.h"

#include <QApplication>

#include <cstdlib>

// The on-screen display program: shows Lookout's switch notices until it is told to close. One runs per
// session; a second start leaves the running one alone.
int main(int argc, char** argv) {
    if (!vexa::platform::requireFolder(vexa::platform::runtimeFolder(), "OSD")) {
        return 1;
    }
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    vexa::platform::QtLoop loop;
    vexa::platform::SocketBus bus(loop);
    if (bus.findWindow(std::nullopt, vexa::OSD_WINDOW_TITLE) != 0) {
        return 0;
    }
    vexa::osd::NoticeWidget widget;
    vexa::osd::OsdReceiver receiver(loop, widget);
    const vexa::platform::WindowHandle window =
        bus.createWindow(receiver, vexa::osd::OSD_WINDOW_CLASS, vexa::OSD_WINDOW_TITLE);
    if (window == 0) {
        return 1;
    }
    const int code = loop.run();
    bus.destroyWindow(window);
    return code;
}
