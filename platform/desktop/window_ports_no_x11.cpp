#include "platform/desktop/window_ports.h"

namespace vexa::platform {

WindowPorts createX11WindowPorts() {
    return {};
}

} // namespace vexa::platform
