#include "platform/desktop/window_ports.h"

namespace vexa::platform {

KWinPorts createKWinWindowPorts() {
    return {nullptr, nullptr, "built without the KWin adapter"};
}

} // namespace vexa::platform
