#include "driver/driver_sockets.h"

#include "platform/runtime/this_user.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace vexa::driver {

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && platform::isThisUser(credentials.uid);
}

platform::OwnedFd listenAt(const std::filesystem::path& path, int type, std::string& error) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    platform::OwnedFd fd(socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (!fd.valid() || path.native().size() >= sizeof(address.sun_path) ||
        bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(fd.get(), 16) != 0) {
        error = "cannot listen at " + path.string() + ": " + std::strerror(errno);
        return {};
    }
    return fd;
}

} // namespace vexa::driver
