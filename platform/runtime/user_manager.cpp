#include "platform/runtime/user_manager.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace vexa::platform {

bool userManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') {
        return false;
    }
    std::error_code error;
    return std::filesystem::is_socket(std::filesystem::path(runtime) / "systemd" / "private", error);
}

} // namespace vexa::platform
