#include "platform/desktop/window_ports.h"

namespace vexa::platform {

FoundPorts findGnomeShellPorts() {
    return {{}, "built without the GNOME Shell adapter"};
}

} // namespace vexa::platform
