#include "platform/device/device_folder.h"

namespace vexa::platform {

PrivateFolder deviceFolder() {
    return runtimeFolder("devices");
}

std::optional<std::filesystem::path> deviceDirectory() {
    return deviceFolder().path;
}

} // namespace vexa::platform
