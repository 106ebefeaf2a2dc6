#include "platform/runtime/this_user.h"

#include <unistd.h>

namespace vexa::platform {

bool isThisUser(std::uint32_t uid) {
    return uid == geteuid();
}

} // namespace vexa::platform
