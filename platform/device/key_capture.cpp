#include "platform/device/key_capture.h"

#include "platform/device/device_folder.h"
#include "platform/runtime/this_user.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>

namespace vexa::platform::capture {

namespace {

// The driver greets from its loop, which waits on nothing for long; a driver that is slower than this is
// taken as absent, so that a dialog never hangs on it.
constexpr int GREETING_TIMEOUT_MS = 1000;

bool peerIsThisUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && isThisUser(credentials.uid);
}

bool greeted(int fd) {
    pollfd entry{fd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&entry, 1, GREETING_TIMEOUT_MS);
    } while (ready < 0 && errno == EINTR);
    std::uint32_t word = 0;
    return ready == 1 && recv(fd, &word, sizeof(word), MSG_DONTWAIT) == sizeof(word) && word == GREETING;
}

} // namespace

std::optional<std::filesystem::path> socketPath() {
    const std::optional<std::filesystem::path> folder = deviceDirectory();
    if (!folder) {
        return std::nullopt;
    }
    return *folder / SOCKET_NAME;
}

OwnedFd connect(std::string& problem) {
    const std::optional<std::filesystem::path> path = socketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!path || path->native().size() >= sizeof(address.sun_path)) {
        problem = "the driver's folder cannot be had";
        return {};
    }
    std::strncpy(address.sun_path, path->c_str(), sizeof(address.sun_path) - 1);
    OwnedFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid() || ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        problem = "no driver serving a real keyboard offers its keys";
        return {};
    }
    if (!peerIsThisUser(fd.get()) || !greeted(fd.get())) {
        problem = "the driver holds no real keyboard";
        return {};
    }
    return fd;
}

} // namespace vexa::platform::capture
