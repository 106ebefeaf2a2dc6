#include "platform/device/control_codes.h"
#include "platform/device/device.h"
#include "platform/device/device_wire.h"
#include "platform/device/owned_fd.h"
#include "platform/device/semaphore.h"
#include "platform/realtime/realtime_kit.h"
#include "platform/runtime/this_user.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <vector>

namespace vexa::platform {

namespace {

// A driver that does not answer within this time is taken as gone, so that no caller hangs on it.
constexpr int REPLY_TIMEOUT_MS = 2000;

bool peerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && isThisUser(credentials.uid);
}

bool waitReadable(int fd, int timeoutMs) {
    pollfd entry{fd, POLLIN, 0};
    int result;
    do {
        result = poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    return result == 1 && (entry.revents & POLLIN) != 0;
}

// A real-time thread looks for the reply this long before it sleeps on it: the driver answers within
// that time when it is not kept waiting, and the sleep's wake-up costs as much again. A thread at normal
// priority never spins, so a spin can never keep the driver itself off the processor.
constexpr auto REPLY_SPIN = std::chrono::microseconds(200);

bool spinUntilReadable(int fd) {
    if (!runsRealtime()) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + REPLY_SPIN;
    do {
        if (waitReadable(fd, 0)) {
            return true;
        }
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

// Receives one reply datagram; its output goes to `output`. False for anything but a whole, well-formed
// reply that fits.
bool receiveReply(int fd, std::span<std::uint8_t> output, wire::ReplyHeader& header) {
    if (!spinUntilReadable(fd) && !waitReadable(fd, REPLY_TIMEOUT_MS)) {
        return false;
    }
    std::vector<std::uint8_t> buffer(sizeof(wire::ReplyHeader) + wire::MAX_BUFFER);
    const ssize_t received = recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
    if (received < static_cast<ssize_t>(sizeof(header)) || static_cast<std::size_t>(received) > buffer.size()) {
        return false;
    }
    std::memcpy(&header, buffer.data(), sizeof(header));
    const std::size_t payload = static_cast<std::size_t>(received) - sizeof(header);
    if (header.magic != wire::REPLY_MAGIC || header.outputLength != payload || payload > output.size()) {
        return false;
    }
    std::copy_n(buffer.begin() + sizeof(header), payload, output.begin());
    return true;
}

bool sendRequest(int fd, const wire::RequestHeader& header, std::span<const std::uint8_t> input, int passedFd) {
    iovec parts[2] = {{const_cast<wire::RequestHeader*>(&header), sizeof(header)},
                      {const_cast<std::uint8_t*>(input.data()), input.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = input.empty() ? 1 : 2;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (passedFd >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof(control);
        cmsghdr* item = CMSG_FIRSTHDR(&message);
        item->cmsg_level = SOL_SOCKET;
        item->cmsg_type = SCM_RIGHTS;
        item->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(item), &passedFd, sizeof(int));
    }
    const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
    return sent == static_cast<ssize_t>(sizeof(header) + input.size());
}

class SocketDevice final : public Device {
public:
    explicit SocketDevice(OwnedFd socket) : m_socket(std::move(socket)) {}
    ~SocketDevice() override { close(); }

    bool control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                 std::uint32_t* returned) override {
        if (input.size() > wire::MAX_BUFFER || output.size() > wire::MAX_BUFFER) {
            return false;
        }
        std::lock_guard lock(m_requestMutex);
        if (m_closed.load()) {
            return false;
        }
        // The kernel would look a handle passed to a driver up in the caller's handle table; the
        // semaphore request is the one whose input is a handle, so its object travels with it.
        std::shared_ptr<Semaphore> passed;
        if (code == IOCTL_SET_SEMAPHORE && input.size() == SEMAPHORE_HANDLE_SIZE) {
            std::uint32_t handle = 0;
            std::memcpy(&handle, input.data(), sizeof(handle));
            passed = Semaphore::fromHandle(handle);
        }
        const wire::RequestHeader header{wire::REQUEST_MAGIC, code, static_cast<std::uint32_t>(input.size()),
                                         static_cast<std::uint32_t>(output.size())};
        wire::ReplyHeader reply{};
        if (!sendRequest(m_socket.get(), header, input, passed ? passed->descriptor() : -1) ||
            !receiveReply(m_socket.get(), output, reply)) {
            // A lost or garbled exchange leaves the stream out of step: the device is gone for good.
            close();
            return false;
        }
        if (returned != nullptr) {
            *returned = reply.outputLength;
        }
        return reply.status == wire::STATUS_OK;
    }

    void close() override {
        // shutdown, not close: a request blocked on another thread wakes, and the descriptor number cannot
        // be reused under it before this object is destroyed.
        if (!m_closed.exchange(true)) {
            shutdown(m_socket.get(), SHUT_RDWR);
        }
    }

    bool connected() const override {
        if (m_closed.load()) {
            return false;
        }
        pollfd entry{m_socket.get(), POLLRDHUP, 0};
        return poll(&entry, 1, 0) == 0;
    }

    int hangUpDescriptor() const override { return m_socket.get(); }

private:
    OwnedFd m_socket;
    std::mutex m_requestMutex;
    std::atomic<bool> m_closed{false};
};

class SocketDeviceProvider final : public DeviceProvider {
public:
    std::shared_ptr<Device> open(std::string_view path) override {
        const auto socketPath = deviceSocketPath(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (!socketPath || socketPath->native().size() >= sizeof(address.sun_path)) {
            return nullptr;
        }
        std::memcpy(address.sun_path, socketPath->c_str(), socketPath->native().size());
        OwnedFd fd(socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        if (!fd.valid() || connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            !peerIsSameUser(fd.get())) {
            return nullptr;
        }
        wire::ReplyHeader greeting{};
        if (!receiveReply(fd.get(), {}, greeting) || greeting.status != wire::STATUS_OK) {
            return nullptr;
        }
        return std::make_shared<SocketDevice>(std::move(fd));
    }
};

} // namespace

std::unique_ptr<DeviceProvider> createSocketDeviceProvider() {
    return std::make_unique<SocketDeviceProvider>();
}

} // namespace vexa::platform
