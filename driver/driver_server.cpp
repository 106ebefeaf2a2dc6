#include "driver/driver_server.h"

#include "driver/driver_commands.h"
#include "driver/driver_sockets.h"
#include "platform/device/device.h"
#include "platform/device/device_wire.h"
#include "platform/realtime/realtime_kit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

namespace vexa::driver {

namespace {

constexpr const char* DEVICE_NAME = "StandardVexa";
constexpr std::size_t MAX_COMMAND_LINE = 256;
constexpr int MAX_PASSED_DESCRIPTORS = 4;
// Commands are answered at once; more clients than this waiting at a time are turned away.
constexpr std::size_t MAX_CONTROL_CLIENTS = 64;
// One driver per user: the lock file in the runtime folder that the serving driver holds.
constexpr const char* DRIVER_LOCK = "vexa-driver";
// How long an ending driver waits for its opener to read the last words (the releases of held keys): an
// opener that has stopped reading must not hold up the end.
constexpr auto LAST_WORDS_LIMIT = std::chrono::seconds(1);

bool sendReply(int fd, bool ok, const std::vector<std::uint8_t>& output) {
    const platform::wire::ReplyHeader header{platform::wire::REPLY_MAGIC,
                                             ok ? platform::wire::STATUS_OK : platform::wire::STATUS_REFUSED,
                                             static_cast<std::uint32_t>(output.size()), 0};
    // Header and output leave in one sendmsg, so on the packet socket they arrive as one message.
    // Without output the second part is left out.
    iovec parts[2] = {{const_cast<platform::wire::ReplyHeader*>(&header), sizeof(header)},
                      {const_cast<std::uint8_t*>(output.data()), output.size()}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = output.empty() ? 1 : 2;
    // An opener that stops reading its replies is dropped rather than allowed to stall the driver.
    return sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT) == static_cast<ssize_t>(sizeof(header) + output.size());
}

// Every descriptor of a message is taken into ownership, so none leaks; the first is the one passed.
platform::OwnedFd takeDescriptors(msghdr& message) {
    platform::OwnedFd first;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != SOL_SOCKET || item->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        // The length counts the control header too: with two descriptors on a 64-bit system it is
        // 16 + 8 = 24, and (24 - 16) / 4 gives 2.
        const std::size_t count = (item->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(item) + i * sizeof(int), sizeof(int));
            // A descriptor that is not moved into `first` is closed at the end of this round.
            platform::OwnedFd owned(fd);
            if (!first.valid()) {
                first = std::move(owned);
            }
        }
    }
    return first;
}

// send may take only part of the text, so the rest is offered again from where it stopped. An
// error or an expired send timeout ends the reply early, without telling the caller.
void writeAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = send(fd, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        if (result <= 0) {
            return;
        }
        written += static_cast<std::size_t>(result);
    }
}

} // namespace

DriverServer::DriverServer(DriverCore& core) : m_core(core) {}

// A file is removed only if this object got its listener. When start() gave up because another
// driver serves, both listeners are empty and that driver's files stay.
DriverServer::~DriverServer() {
    // Only sockets this server bound are removed, and only a server holding the lock binds any.
    std::error_code ignored;
    if (m_deviceListener.valid()) {
        std::filesystem::remove(m_devicePath, ignored);
    }
    if (m_controlListener.valid()) {
        std::filesystem::remove(m_controlPath, ignored);
    }
}

bool DriverServer::start(std::string& error) {
    const platform::PrivateFolder devices = platform::deviceFolder();
    const std::optional<std::filesystem::path> control = controlSocketPath();
    if (!devices.path || !control) {
        error = devices.problem;
        return false;
    }
    // Two drivers started together must not both find the sockets free: the lock decides, and the one
    // without it touches no socket, not even one left behind by a driver that died.
    auto lock = std::make_unique<platform::NamedMutex>(DRIVER_LOCK);
    if (!lock->held()) {
        error = lock->alreadyExisted()
                    ? "another driver already serves " + std::string(DEVICE_NAME)
                    : "the driver's lock in " + devices.path->parent_path().string() + " cannot be taken";
        return false;
    }
    m_lock = std::move(lock);
    m_devicePath = *devices.path / (std::string(DEVICE_NAME) + ".sock");
    m_controlPath = *control;
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    m_signals.reset(signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK));
    m_controlListener = listenAt(m_controlPath, SOCK_STREAM, error);
    if (!m_controlListener.valid()) {
        return false;
    }
    const std::filesystem::path staging = m_devicePath.parent_path() / (std::string(DEVICE_NAME) + ".binding");
    platform::OwnedFd device = listenAt(staging, SOCK_SEQPACKET, error);
    if (!device.valid()) {
        return false;
    }
    std::error_code renameError;
    std::filesystem::rename(staging, m_devicePath, renameError);
    if (renameError) {
        error = "cannot place " + m_devicePath.string() + ": " + renameError.message();
        return false;
    }
    m_deviceListener = std::move(device);
    return true;
}

int DriverServer::run() {
    // A key waits behind no normal work of the machine on its way through the loop, where the desktop
    // allows it.
    const platform::RealtimeThread realtime("driver's loop thread");
    const int result = serve();
    deliverLastWords();
    return result;
}

void DriverServer::deliverLastWords() {
    for (ServedPart* part : m_parts) {
        part->end();
    }
    m_core.letGoOfAll();
    const auto deadline = std::chrono::steady_clock::now() + LAST_WORDS_LIMIT;
    while (m_device.valid() && m_core.pendingWords() > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{m_device.get(), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&entry, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return;
        }
        serveDevice();
    }
}

bool DriverServer::partAskedForEnd() const {
    return std::ranges::any_of(m_parts, [](const ServedPart* part) { return part->endRequested(); });
}

int DriverServer::serve() {
    while (!partAskedForEnd()) {
        std::vector<pollfd> entries = {{m_signals.get(), POLLIN, 0},
                                       {m_deviceListener.get(), POLLIN, 0},
                                       {m_controlListener.get(), POLLIN, 0},
                                       {m_device.get(), POLLIN, 0}};
        const std::size_t partEntries = entries.size();
        std::vector<ServedPart*> owners;
        for (ServedPart* part : m_parts) {
            for (int fd : part->descriptors()) {
                entries.push_back({fd, POLLIN, 0});
                owners.push_back(part);
            }
        }
        const std::size_t clientEntries = entries.size();
        for (const auto& [fd, client] : m_controlClients) {
            entries.push_back({fd, POLLIN, 0});
        }
        if (poll(entries.data(), entries.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return 1;
        }
        if (entries[0].revents != 0) {
            return 0;
        }
        // The keyboard first: a key waits for nothing else.
        for (std::size_t i = partEntries; i < clientEntries; ++i) {
            if (entries[i].revents != 0) {
                owners[i - partEntries]->serve(entries[i].fd);
            }
        }
        if (entries[3].revents != 0) {
            serveDevice();
        }
        if (entries[1].revents != 0) {
            acceptDevice();
        }
        if (entries[2].revents != 0) {
            acceptControl();
        }
        for (std::size_t i = clientEntries; i < entries.size(); ++i) {
            if (entries[i].revents != 0) {
                serveControl(entries[i].fd);
            }
        }
    }
    return 0;
}

void DriverServer::dropHungUpHolder() {
    if (!m_device.valid()) {
        return;
    }
    // A holder that closed just before a new connection came in has gone: a reopen must not be refused
    // because the loop has not seen the old connection end yet.
    pollfd entry{m_device.get(), POLLRDHUP, 0};
    // Timeout 0 looks without waiting. Requests not read yet do not count as an answer, because
    // only a hang-up or an error is asked about.
    if (poll(&entry, 1, 0) == 1) {
        closeDevice();
    }
}

void DriverServer::closeDevice() {
    // The core is told first, while m_deviceConnection still holds the number it knows; 0 then
    // stands for no connection.
    m_core.close(m_deviceConnection);
    m_device.reset();
    m_deviceConnection = 0;
}

void DriverServer::acceptDevice() {
    platform::OwnedFd client(accept4(m_deviceListener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.valid()) {
        return;
    }
    if (!peerIsSameUser(client.get())) {
        return;
    }
    dropHungUpHolder();
    // Numbers start at 1, since the core uses 0 for no holder.
    const int connection = m_nextConnection++;
    const bool opened = m_core.open(connection);
    // The opener's first message is this reply, granted or refused. If a granted one cannot be
    // sent, the core must be told to close again, or the device would stay held by a connection
    // that nobody serves.
    if (!sendReply(client.get(), opened, {}) || !opened) {
        if (opened) {
            m_core.close(connection);
        }
        return;
    }
    m_device = std::move(client);
    m_deviceConnection = connection;
}

void DriverServer::serveDevice() {
    // One recvmsg takes one whole request. A message longer than the header and the largest input
    // does not fit and is marked MSG_TRUNC.
    std::vector<std::uint8_t> buffer(sizeof(platform::wire::RequestHeader) + platform::wire::MAX_BUFFER);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_PASSED_DESCRIPTORS)];
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof(control);
    const ssize_t received = recvmsg(m_device.get(), &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // Zero is the end of the connection; any other error is treated the same and frees the device.
    if (received <= 0) {
        closeDevice();
        return;
    }
    // Taken before the request is checked, so descriptors that came with a malformed request are
    // closed as well.
    platform::OwnedFd passed = takeDescriptors(message);
    platform::wire::RequestHeader header{};
    const bool whole =
        (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) == 0 && received >= static_cast<ssize_t>(sizeof(header));
    if (whole) {
        std::memcpy(&header, buffer.data(), sizeof(header));
    }
    // The subtraction is made only for a whole message: with fewer bytes than the header it would
    // wrap to a huge length.
    const std::size_t inputLength = whole ? static_cast<std::size_t>(received) - sizeof(header) : 0;
    Reply reply;
    // The announced length must be exactly what arrived: 8 bytes after the header need an
    // inputLength of 8. A request that fails here leaves `reply` at its default, so the opener
    // gets a refusal and keeps its connection.
    if (whole && header.magic == platform::wire::REQUEST_MAGIC && header.inputLength == inputLength &&
        header.outputLength <= platform::wire::MAX_BUFFER) {
        reply = m_core.request(m_deviceConnection, header.code,
                               std::span<const std::uint8_t>(buffer.data() + sizeof(header), inputLength),
                               header.outputLength, std::move(passed));
    }
    if (!sendReply(m_device.get(), reply.ok, reply.output)) {
        closeDevice();
    }
}

void DriverServer::acceptControl() {
    platform::OwnedFd client(accept4(m_controlListener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
    // A client turned away gets no reply; its socket closes on return.
    if (!client.valid() || !peerIsSameUser(client.get()) || m_controlClients.size() >= MAX_CONTROL_CLIENTS) {
        return;
    }
    const int fd = client.get();
    m_controlClients[fd] = ControlClient{std::move(client), {}};
}

void DriverServer::serveControl(int fd) {
    ControlClient& client = m_controlClients[fd];
    char chunk[MAX_COMMAND_LINE];
    const ssize_t received = recv(fd, chunk, sizeof(chunk), 0);
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    // A stream may deliver a line in pieces, so they are gathered per client until the newline
    // comes.
    if (received > 0) {
        client.input.append(chunk, static_cast<std::size_t>(received));
    }
    const std::size_t end = client.input.find('\n');
    if (end != std::string::npos) {
        // Only the first line is executed; bytes after its newline are dropped with the
        // connection.
        const std::string reply = executeCommand(m_core, std::string_view(client.input).substr(0, end));
        // The reply may be long (the request record): written whole, but with a time limit so a client
        // that stops reading cannot hold the driver.
        const timeval limit{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
        // The send timeout has an effect only on a blocking socket, and this one was accepted as
        // non-blocking.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        writeAll(fd, reply);
        // Erasing closes the socket, which marks the end of the reply, and leaves `client`
        // dangling.
        m_controlClients.erase(fd);
    } else if (received <= 0 || client.input.size() > MAX_COMMAND_LINE) {
        m_controlClients.erase(fd);
    }
}

} // namespace vexa::driver
