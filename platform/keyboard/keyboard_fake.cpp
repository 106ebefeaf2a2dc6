/*
 * Stands in for real keyboards by carrying input_event records over socket pairs. attach makes
 * three pairs, gives one end of each to the source and sink that the driver uses, and keeps the
 * other ends until takeEnds hands them to the test. The source and those ends share one state
 * object, so the test sees grabs, held keys and lights as the driver causes them. Changes to the
 * list or to the refusals are made under the provider's mutex and then announced through an
 * eventfd, which keyboardsChanged drains.
 */
#include "platform/keyboard/keyboard_fake.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace vexa::platform {

std::pair<OwnedFd, OwnedFd> makeChannel() {
    int ends[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0) {
        return {};
    }
    return {OwnedFd(ends[0]), OwnedFd(ends[1])};
}

// A stream socket may take only part of the batch, so the loop goes on from the byte where the
// last send stopped.
bool writeRecords(int fd, std::span<const input_event> records) {
    const auto* bytes = reinterpret_cast<const char*>(records.data());
    std::size_t written = 0;
    while (written < records.size_bytes()) {
        // MSG_NOSIGNAL turns a closed reader into an EPIPE error, which ends in false, where a
        // plain send would raise SIGPIPE and by default end the process.
        const ssize_t result = send(fd, bytes + written, records.size_bytes() - written, MSG_NOSIGNAL);
        if (result > 0) {
            written += static_cast<std::size_t>(result);
            continue;
        }
        // The wait has no time limit: a reader that stays open but never reads holds the caller
        // here once the buffer is full.
        pollfd entry{fd, POLLOUT, 0};
        if ((errno != EAGAIN && errno != EINTR) || poll(&entry, 1, -1) < 0) {
            return false;
        }
    }
    return true;
}

FdEventSource::FdEventSource(OwnedFd keys, std::shared_ptr<FakeKeyboardState> state)
    : m_keys(std::move(keys)), m_state(std::move(state)) {}

// Reads until the socket is empty, which is the EAGAIN case and returns true. At the end of the
// stream it returns false, but events appended earlier in the same call stay in the list.
bool FdEventSource::read(std::vector<input_event>& events) {
    char buffer[4096];
    for (;;) {
        const ssize_t length = recv(m_keys.get(), buffer, sizeof(buffer), 0);
        if (length == 0) {
            return false;
        }
        if (length < 0) {
            return errno == EAGAIN || errno == EINTR;
        }
        // The stream keeps no record boundaries, so bytes are gathered first and only whole
        // records are taken out. With records of 24 bytes, 30 bytes give one event and leave 6 for
        // the next read.
        m_partial.insert(m_partial.end(), buffer, buffer + length);
        const std::size_t whole = m_partial.size() / sizeof(input_event);
        for (std::size_t i = 0; i < whole; ++i) {
            input_event event{};
            // Copied out because the bytes in a char buffer need not be aligned for an
            // input_event.
            std::memcpy(&event, m_partial.data() + i * sizeof(input_event), sizeof(event));
            // Only a press (1) and a release (0) change the held set; a repeat (2) is passed on
            // without touching it.
            if (event.type == EV_KEY && event.value == 1) {
                m_state->held.insert(event.code);
            } else if (event.type == EV_KEY && event.value == 0) {
                m_state->held.erase(event.code);
            }
            events.push_back(event);
        }
        m_partial.erase(m_partial.begin(),
                        m_partial.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(input_event)));
    }
}

bool FdEventSource::anyKeyDown() const {
    return !m_state->held.empty();
}

bool FdEventSource::grab() {
    // A refused grab also leaves the state marked as not grabbed.
    m_state->grabbed = !m_state->grabRefused;
    return m_state->grabbed;
}

void FdEventSource::ungrab() {
    m_state->grabbed = false;
}

void FdEventSource::setLight(std::uint16_t light, std::int32_t value) {
    m_state->lights.emplace_back(light, value);
}

FdEventSink::FdEventSink(OwnedFd sent, OwnedFd lights) : m_sent(std::move(sent)), m_lights(std::move(lights)) {}

bool FdEventSink::write(std::span<const input_event> events) {
    return writeRecords(m_sent.get(), events);
}

void FdEventSink::readBack(std::vector<input_event>& events) {
    input_event records[16];
    ssize_t length = 0;
    while ((length = recv(m_lights.get(), records, sizeof(records), 0)) > 0) {
        events.insert(events.end(), records, records + static_cast<std::size_t>(length) / sizeof(input_event));
    }
}

FakeKeyboardProvider::FakeKeyboardProvider() : m_watch(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void FakeKeyboardProvider::signalChange() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(m_watch.get(), &one, sizeof(one));
}

void FakeKeyboardProvider::plug(const KeyboardInfo& keyboard, std::set<std::uint16_t> held, bool grabbedElsewhere) {
    {
        std::lock_guard lock(m_mutex);
        m_keyboards.push_back(keyboard);
        // The starting state is kept by path, apart from the list, so unplug does not remove it;
        // plugging the path again replaces its held keys and its refusal.
        FakeKeyboardState& start = m_plugged[keyboard.path];
        start.held = std::move(held);
        start.grabRefused = grabbedElsewhere;
    }
    // Signalled after the lock is released, so that a thread woken by it can call keyboards()
    // without waiting for this one.
    signalChange();
}

void FakeKeyboardProvider::unplug(const std::string& path) {
    {
        std::lock_guard lock(m_mutex);
        // The open sockets are left alone: a driver that holds this keyboard goes on reading until
        // the test closes its keys end.
        std::erase_if(m_keyboards, [&](const KeyboardInfo& keyboard) { return keyboard.path == path; });
    }
    signalChange();
}

void FakeKeyboardProvider::refuse(const std::string& path, const std::string& problem) {
    {
        std::lock_guard lock(m_mutex);
        m_problems[path] = problem;
    }
    signalChange();
}

std::optional<FakeKeyboardEnds> FakeKeyboardProvider::takeEnds(const std::string& path) {
    std::lock_guard lock(m_mutex);
    const auto found = m_ends.find(path);
    if (found == m_ends.end()) {
        return std::nullopt;
    }
    // Moved out before the entry is erased, as erasing first would destroy the descriptors with
    // it.
    FakeKeyboardEnds ends = std::move(found->second);
    m_ends.erase(found);
    return ends;
}

std::vector<KeyboardInfo> FakeKeyboardProvider::keyboards() {
    std::lock_guard lock(m_mutex);
    return m_keyboards;
}

std::optional<KeyboardAttachment> FakeKeyboardProvider::attach(const KeyboardInfo& keyboard, std::string& problem) {
    std::lock_guard lock(m_mutex);
    // An empty problem counts as no refusal, so refuse with an empty text lifts an earlier one
    // without removing the entry.
    if (const auto refused = m_problems.find(keyboard.path); refused != m_problems.end() && !refused->second.empty()) {
        problem = refused->second;
        return std::nullopt;
    }
    // Each channel has the driver's end first and the test's second.
    auto [keys, keysFeed] = makeChannel();
    auto [sent, sentTap] = makeChannel();
    auto [lights, lightsFeed] = makeChannel();
    // A copy of the starting state, so each attach begins with the keys given to plug, whatever
    // happened to an earlier attachment. A path that was never plugged starts with nothing held.
    auto state = std::make_shared<FakeKeyboardState>(m_plugged[keyboard.path]);
    m_ends[keyboard.path] = FakeKeyboardEnds{std::move(keysFeed), std::move(sentTap), std::move(lightsFeed), state};
    return KeyboardAttachment{std::make_unique<FdEventSource>(std::move(keys), state),
                              std::make_unique<FdEventSink>(std::move(sent), std::move(lights))};
}

bool FakeKeyboardProvider::keyboardsChanged(int descriptor) {
    std::uint64_t count = 0;
    // Reading an eventfd returns its whole count and sets it back to zero, so three changes before
    // one call are answered once; a further call finds nothing to read and returns false.
    return descriptor == m_watch.get() && read(m_watch.get(), &count, sizeof(count)) > 0;
}

} // namespace vexa::platform
