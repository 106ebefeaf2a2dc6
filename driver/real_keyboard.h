#pragma once

// The real keyboard the driver serves: found among the machine's keyboards, taken (grabbed, with a virtual
// twin that the system reads instead), its events relayed, its lights kept as the system sets them, and
// taken again when it comes back after being unplugged. Until it is taken the driver serves the simulated
// keyboard alone. Backspace, Escape and Enter held together give the keyboard back and end the driver.

#include "driver/driver_core.h"
#include "driver/driver_server.h"
#include "driver/key_relay.h"
#include "driver/keyboard_choice.h"
#include "driver/linux_key_map.h"
#include "platform/keyboard/keyboard.h"

#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vexa::driver {

// Sees the events of the keyboard taken, as they are read and before they are relayed; it takes nothing
// away from them.
class KeyWatcher {
public:
    virtual ~KeyWatcher() = default;
    // The keyboard is taken and grabbed: its keys reach the driver alone from now on.
    virtual void keyboardGrabbed() = 0;
    virtual void keysRead(std::span<const input_event> events) = 0;
    // The keyboard was let go (unplugged, given back, the driver's end): its keys stop.
    virtual void keyboardLetGo() = 0;
};

class RealKeyboard final : public ServedPart {
public:
    using LogSink = std::function<void(const std::string&)>;
    // The keyboard variant (`Language`) in force, read each time a keyboard is taken.
    using LanguageSource = std::function<std::uint32_t()>;

    RealKeyboard(DriverCore& core, platform::KeyboardProvider& provider, KeyboardChoice choice, LanguageSource language,
                 LogSink log);
    // Lets go of the keyboard: no key stays down on the virtual keyboard, and the system has it back.
    ~RealKeyboard() override;
    RealKeyboard(const RealKeyboard&) = delete;
    RealKeyboard& operator=(const RealKeyboard&) = delete;

    // Looks for the keyboard and takes it. False when it is not there or cannot be taken; a line on the log
    // says why (each reason once until a keyboard is taken), and it is taken when it comes.
    bool take();
    // The keyboard taken, if any.
    const platform::KeyboardInfo* holding() const { return m_taken ? &m_taken->keyboard : nullptr; }
    // The events of every keyboard taken from now on are shown to `watcher` too.
    void watchKeys(KeyWatcher& watcher) { m_watcher = &watcher; }

    std::vector<int> descriptors() const override;
    void serve(int descriptor) override;
    bool endRequested() const override { return m_ended; }
    void end() override;

private:
    struct Taken {
        Taken(DriverCore& core, platform::KeyboardAttachment taken, platform::KeyboardInfo info,
              std::uint32_t language);
        platform::KeyboardAttachment attachment;
        platform::KeyboardInfo keyboard;
        LinuxKeyMap keys;
        KeyRelay relay;
        bool grabbed = false;
    };

    void grabWhenIdle();
    void readKeyboard();
    void passLights();
    void letGo();
    void say(const std::string& line);

    DriverCore& m_core;
    platform::KeyboardProvider& m_provider;
    KeyboardChoice m_choice;
    LanguageSource m_language;
    LogSink m_log;
    std::unique_ptr<Taken> m_taken;
    KeyWatcher* m_watcher = nullptr;
    std::set<std::string> m_said; // reasons given since the last keyboard was taken
    std::vector<input_event> m_events;
    bool m_ended = false;
};

} // namespace vexa::driver
