#include "platform/desktop/x11_client_process.h"

#include "platform/desktop/x11_error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

namespace vexa::platform {

namespace {

// XResQueryClientIds came with version 1.2 of the extension.
bool clientIdsAvailable(Display* display) {
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    return XResQueryExtension(display, &eventBase, &errorBase) != False &&
           XResQueryVersion(display, &major, &minor) != 0 && (major > 1 || (major == 1 && minor >= 2));
}

} // namespace

std::optional<std::uint32_t> clientProcessOfWindow(Display* display, unsigned long window) {
    if (!clientIdsAvailable(display)) {
        return std::nullopt;
    }
    X11ErrorTrap trap(display);
    XResClientIdSpec wanted{window, XRES_CLIENT_ID_PID_MASK};
    long count = 0;
    XResClientIdValue* ids = nullptr;
    std::optional<std::uint32_t> process;
    if (XResQueryClientIds(display, 1, &wanted, &count, &ids) == Success) {
        for (long index = 0; index < count && !process; ++index) {
            const pid_t pid = XResGetClientPid(&ids[index]);
            if (pid > 0) {
                process = static_cast<std::uint32_t>(pid);
            }
        }
        XResClientIdsDestroy(count, ids);
    }
    return trap.failed() ? std::nullopt : process;
}

} // namespace vexa::platform
