#pragma once

// Keyboards for tests and benchmarks. A fake keyboard reads its events from a socket that the test writes
// input_event records into (closing it unplugs the keyboard), and its virtual twin writes what it sends
// on into another socket that the test reads; a third carries lights the system sets. So the driver's
// loop waits on real descriptors, as it does with the machine's keyboards.

#include "platform/device/owned_fd.h"
#include "platform/keyboard/keyboard.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace vexa::platform {

// What a test sees of one fake keyboard while the driver holds it.
struct FakeKeyboardState {
    bool grabbed = false;
    bool grabRefused = false;                                   // another program holds it
    std::set<std::uint16_t> held;                               // keys down, as the events read so far tell
    std::vector<std::pair<std::uint16_t, std::int32_t>> lights; // lights set on it, in order
};

// The test's ends of a fake keyboard taken by the driver.
struct FakeKeyboardEnds {
    OwnedFd keys;   // write input_event records here: what the keyboard sends; close it to unplug
    OwnedFd sent;   // read input_event records here: what the virtual keyboard sent on to the system
    OwnedFd lights; // write EV_LED records here: the system setting a light of the virtual keyboard
    std::shared_ptr<FakeKeyboardState> state;
};

class FdEventSource final : public InputEventSource {
public:
    FdEventSource(OwnedFd keys, std::shared_ptr<FakeKeyboardState> state);

    int descriptor() const override { return m_keys.get(); }
    bool read(std::vector<input_event>& events) override;
    bool anyKeyDown() const override;
    bool grab() override;
    void ungrab() override;
    void setLight(std::uint16_t light, std::int32_t value) override;

private:
    OwnedFd m_keys;
    std::shared_ptr<FakeKeyboardState> m_state;
    std::vector<char> m_partial; // the start of a record whose rest has not come yet
};

class FdEventSink final : public InputEventSink {
public:
    FdEventSink(OwnedFd sent, OwnedFd lights);

    int descriptor() const override { return m_lights.get(); }
    bool write(std::span<const input_event> events) override;
    void readBack(std::vector<input_event>& events) override;

private:
    OwnedFd m_sent;
    OwnedFd m_lights;
};

class FakeKeyboardProvider final : public KeyboardProvider {
public:
    FakeKeyboardProvider();

    // A keyboard appears (the watch reports a change); the keys in `held` are down when it is opened, and
    // `grabbedElsewhere` has another program hold it for itself.
    void plug(const KeyboardInfo& keyboard, std::set<std::uint16_t> held = {}, bool grabbedElsewhere = false);
    // It goes from the list (the watch reports a change); the driver sees it gone when its keys socket ends.
    void unplug(const std::string& path);
    // Opening it fails with this problem from now on (the watch reports a change, as access rights
    // changing on a node do); an empty text lets it open again.
    void refuse(const std::string& path, const std::string& problem);
    // The ends of the keyboard the driver opened last at `path`; taken out, so each attach gives its own.
    std::optional<FakeKeyboardEnds> takeEnds(const std::string& path);

    std::vector<KeyboardInfo> keyboards() override;
    std::optional<KeyboardAttachment> attach(const KeyboardInfo& keyboard, std::string& problem) override;
    std::vector<int> watchDescriptors() const override { return {m_watch.get()}; }
    bool keyboardsChanged(int descriptor) override;

private:
    void signalChange();

    mutable std::mutex m_mutex;
    std::vector<KeyboardInfo> m_keyboards;
    std::map<std::string, FakeKeyboardState> m_plugged; // how each keyboard starts when it is opened
    std::map<std::string, std::string> m_problems;
    std::map<std::string, FakeKeyboardEnds> m_ends;
    OwnedFd m_watch; // an eventfd
};

// Two connected stream sockets, non-blocking and closed on exec; both invalid when the system refuses.
std::pair<OwnedFd, OwnedFd> makeChannel();

// Writes all the records to `fd`, waiting while its buffer is full; false when its reader has gone.
bool writeRecords(int fd, std::span<const input_event> records);

} // namespace vexa::platform
