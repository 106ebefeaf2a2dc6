#pragma once

// The keyboard driver's state, apart from any socket: the key mask, the opener of the device with its
// semaphore, the queue of event words not read yet, and the record of every request received.
//
// Event words are queued, and the opener's semaphore is released once per queued word, but never past the
// semaphore's maximum: a burst longer than the maximum waits in the queue, and each read releases the next
// word. So every word the driver accepted is read, in order, however long the burst.
//
// When the opener's semaphore page carries a ring of words, a word goes into the ring while nothing waits
// in the queue, and the opener takes it from there without a read request; a word that finds the ring
// full waits in the queue, and so does every word after it until the queue is read empty. A read is only
// answered while the ring is empty, so the words keep their order across both ways.

#include "driver/driver_hot_key.h"
#include "platform/device/owned_fd.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vexa::platform {
class Semaphore;
}

namespace vexa::driver {

constexpr std::uint32_t RELEASE_BIT = 0x80000000;
constexpr std::uint32_t LOWEST_KEY_CODE = 1;
constexpr std::uint32_t HIGHEST_KEY_CODE = 254; // the key mask's last entry
// Words beyond this are refused at the source (a key is then typed by the keyboard itself), so a runaway
// sender cannot exhaust memory.
constexpr std::size_t MAX_PENDING_WORDS = 1u << 20;
// Oldest records are dropped beyond this, so a long-running driver keeps a bounded record.
constexpr std::size_t MAX_RECORD_LINES = 200000;

// Where a key event went.
enum class Route {
    Reported, // queued as an event word for the opener of the device
    Typed,    // left to the keyboard: it types its own keystroke
    Refused,  // not a key code
};

struct Reply {
    bool ok = false;
    std::vector<std::uint8_t> output;
};

class DriverCore {
public:
    using LogSink = std::function<void(const std::string&)>;

    explicit DriverCore(LogSink log);
    ~DriverCore();

    // What IOCTL_GET_KEYBOARD answers: the name of the keyboard served; "simulated" until this is set.
    void setKeyboardName(std::function<std::string()> name) { m_keyboardName = std::move(name); }

    // A new connection asks to open the device; refused while another connection holds it.
    bool open(int connection);
    // The connection ended; if it held the device, its semaphore and unread words are dropped.
    void close(int connection);

    // One control request of `connection`; `passed` is a descriptor that came with it, if any.
    Reply request(int connection, std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputLength,
                  platform::OwnedFd passed);

    // A key of the simulated keyboard, with a line on the log saying where it went.
    Route press(std::uint32_t code);
    Route release(std::uint32_t code);
    // The same for a key of a real keyboard, without a line: what a person types is never logged.
    Route keyDown(std::uint32_t code);
    Route keyUp(std::uint32_t code);
    // The driver ends: every key still down as reported is released to the opener, as if let go.
    void letGoOfAll();
    // A raw word (a control word such as 0xBD, or any other) for the opener; false when nobody listens or
    // the queue is full.
    bool word(std::uint32_t eventWord);

    std::vector<std::uint32_t> markedCodes() const;
    // The hot key the opener asked to be told of; none set while nobody has asked.
    const DriverHotKey& hotKey() const { return m_hotKey; }
    const std::deque<std::string>& record() const { return m_record; }
    // Words accepted and not taken yet, in the ring and in the queue.
    std::size_t pendingWords() const;

private:
    enum class KeyState : std::uint8_t { Up, DownReported, DownTyped };

    Reply setSemaphore(std::span<const std::uint8_t> input, std::uint32_t outputLength, platform::OwnedFd passed);
    Reply readKey(std::span<const std::uint8_t> input, std::uint32_t outputLength);
    Reply keyboardName(std::span<const std::uint8_t> input, std::uint32_t outputLength) const;
    Reply setHotKey(std::span<const std::uint8_t> input, std::uint32_t outputLength);
    Reply dispatch(std::uint32_t code, std::span<const std::uint8_t> input, std::uint32_t outputLength,
                   platform::OwnedFd passed);
    bool listening() const;
    bool enqueue(std::uint32_t eventWord);
    void signalPending();
    void syncRing();
    // Words accepted and not known to be taken as of the last look at the ring.
    std::size_t queuedWords() const { return m_words.size() + m_ringUnread; }
    bool putInRing(std::uint32_t eventWord);
    void dropListener(const char* reason);
    void addRecord(std::string line);

    LogSink m_log;
    std::function<std::string()> m_keyboardName;
    int m_holder = 0; // connection holding the device, 0 for none
    bool m_started = false;
    std::shared_ptr<platform::Semaphore> m_semaphore;
    std::deque<std::uint32_t> m_words;
    std::size_t m_signalled = 0;    // releases of the semaphore not matched by a read yet
    bool m_ring = false;            // the words go through the page's ring when they can
    std::uint32_t m_ringUnread = 0; // words put in the ring that the opener had not taken when last seen
    std::array<std::uint8_t, 255> m_mask{};
    std::array<std::uint8_t, 52> m_block{};
    std::array<KeyState, 255> m_keys{};
    DriverHotKey m_hotKey;
    std::deque<std::string> m_record;
};

// The name of a control request in the record ("IOCTL_READ_KEY"), or its code in hex.
std::string requestName(std::uint32_t code);

} // namespace vexa::driver
