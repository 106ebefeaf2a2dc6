/*
 * Runs one keyboard through a cycle: take finds and attaches it, grabWhenIdle claims it once no
 * key is down, readKeyboard relays its events and letGo gives it back. The methods share m_taken,
 * which is null while no keyboard is held; grabWhenIdle and letGo can empty it, so code that runs
 * after them must test it again. serve drives the cycle by descriptor, and once m_ended is set it
 * takes no further keyboard.
 */
#include "driver/real_keyboard.h"

namespace vexa::driver {

namespace {

std::string describe(const platform::KeyboardInfo& keyboard) {
    return "\"" + keyboard.name + "\" (" + keyboard.path + ")";
}

} // namespace

// Members are initialised in the order the struct declares them, so relay has to stay declared
// after the attachment and keys it is built from.
RealKeyboard::Taken::Taken(DriverCore& core, platform::KeyboardAttachment taken, platform::KeyboardInfo info,
                           std::uint32_t language)
    : attachment(std::move(taken)), keyboard(std::move(info)), keys(language), relay(core, keys, *attachment.sink) {}

RealKeyboard::RealKeyboard(DriverCore& core, platform::KeyboardProvider& provider, KeyboardChoice choice,
                           LanguageSource language, LogSink log)
    : m_core(core), m_provider(provider), m_choice(std::move(choice)), m_language(std::move(language)),
      m_log(std::move(log)) {}

RealKeyboard::~RealKeyboard() {
    letGo();
}

void RealKeyboard::say(const std::string& line) {
    if (m_said.insert(line).second) {
        m_log(line);
    }
}

bool RealKeyboard::take() {
    const std::vector<platform::KeyboardInfo> keyboards = m_provider.keyboards();
    const platform::KeyboardInfo* chosen = chooseKeyboard(m_choice, keyboards);
    if (chosen == nullptr) {
        say("no keyboard " + m_choice.describe() + " is plugged in (vexa-driver list shows the keyboards)");
        return false;
    }
    std::string problem;
    std::optional<platform::KeyboardAttachment> attachment = m_provider.attach(*chosen, problem);
    if (!attachment) {
        say(problem);
        return false;
    }
    m_taken = std::make_unique<Taken>(m_core, std::move(*attachment), *chosen, m_language());
    m_said.clear();
    m_log("took the keyboard " + describe(m_taken->keyboard));
    grabWhenIdle();
    // A failed grab has emptied m_taken by now, while a grab still waiting for keys to be released
    // counts as taken.
    return m_taken != nullptr;
}

void RealKeyboard::grabWhenIdle() {
    // Keys held while the keyboard is grabbed would stay down for the system (it never sees their
    // release), such as the Enter that started the driver: the grab waits until they are let go.
    platform::InputEventSource& source = *m_taken->attachment.source;
    // readKeyboard tries again after each read until the grab is made.
    if (source.anyKeyDown()) {
        return;
    }
    m_taken->grabbed = source.grab();
    if (!m_taken->grabbed) {
        say("another program holds the keyboard " + describe(m_taken->keyboard) + " for itself");
        m_taken.reset();
    } else if (m_watcher != nullptr) {
        m_watcher->keyboardGrabbed();
    }
}

std::vector<int> RealKeyboard::descriptors() const {
    std::vector<int> descriptors = m_provider.watchDescriptors();
    if (m_taken) {
        descriptors.push_back(m_taken->attachment.source->descriptor());
        descriptors.push_back(m_taken->attachment.sink->descriptor());
    }
    return descriptors;
}

void RealKeyboard::serve(int descriptor) {
    if (m_taken && descriptor == m_taken->attachment.source->descriptor()) {
        readKeyboard();
    } else if (m_taken && descriptor == m_taken->attachment.sink->descriptor()) {
        // keyboardsChanged comes first so that the provider is asked about its descriptor even
        // while a keyboard is held.
        passLights();
    } else if (m_provider.keyboardsChanged(descriptor) && !m_taken && !m_ended) {
        take();
    }
}

void RealKeyboard::readKeyboard() {
    m_events.clear();
    const bool present = m_taken->attachment.source->read(m_events);
    // With Enter held at the start, the read that brings its release leads to the grab but is not
    // relayed; relaying begins with the next read.
    if (!m_taken->grabbed) {
        // What came before the grab went to the system straight from the keyboard.
        grabWhenIdle();
    } else {
        if (m_watcher != nullptr) {
            m_watcher->keysRead(m_events);
        }
        if (!m_taken->relay.relay(m_events)) {
            say("the virtual keyboard did not take every event");
        }
    }
    if (m_taken && m_taken->relay.panicChordHeld()) {
        m_log("Backspace, Escape and Enter held together: the keyboard is given back and the driver ends");
        letGo();
        m_ended = true;
    } else if (m_taken && !present) {
        // Logged before letGo, which destroys the name it prints.
        m_log("the keyboard " + describe(m_taken->keyboard) + " was unplugged; it is taken again when it comes back");
        letGo();
    }
}

void RealKeyboard::end() {
    letGo();
    m_ended = true;
}

void RealKeyboard::passLights() {
    m_events.clear();
    m_taken->attachment.sink->readBack(m_events);
    for (const input_event& event : m_events) {
        if (event.type == EV_LED) {
            m_taken->attachment.source->setLight(event.code, event.value);
        }
    }
}

// The order matters: held keys are released while the virtual keyboard still exists, and the
// watcher is told last, when holding() is already null. A second call does nothing, so the
// destructor can follow end(). A keyboard still waiting for its grab also passes here, so a
// watcher may hear keyboardLetGo without an earlier keyboardGrabbed.
void RealKeyboard::letGo() {
    if (!m_taken) {
        return;
    }
    m_taken->relay.letGoOfAll();
    m_taken->attachment.source->ungrab();
    m_taken.reset();
    if (m_watcher != nullptr) {
        m_watcher->keyboardLetGo();
    }
}

} // namespace vexa::driver
