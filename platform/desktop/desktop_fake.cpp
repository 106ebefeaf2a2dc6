#include "platform/desktop/desktop_fake.h"

#include <algorithm>
#include <utility>

namespace vexa::platform {

std::vector<ProcessEntry> FakeDesktop::processSnapshot() {
    ++m_snapshotCount;
    return m_processes;
}

// Leaves the snapshot count alone, so a test can tell a single lookup from a full listing.
std::optional<std::string> FakeDesktop::executableName(ProcessId processId) {
    const auto found = std::find_if(m_processes.begin(), m_processes.end(),
                                    [&](const ProcessEntry& entry) { return entry.processId == processId; });
    if (found == m_processes.end()) {
        return std::nullopt;
    }
    return found->exeFile;
}

bool FakeDesktop::RegisterHotKey(HotKeyReceiver receiver, int id, unsigned modifiers, unsigned virtualKey) {
    if (const auto refused = m_refusedWhenAsked.find({modifiers, virtualKey}); refused != m_refusedWhenAsked.end()) {
        m_pendingAnswers.push_back({receiver, id, false, refused->second});
        return true;
    }
    if (m_claimedElsewhere.contains({modifiers, virtualKey})) {
        m_pendingAnswers.push_back({receiver, id, false, "another program holds it"});
        return false;
    }
    const bool registered = m_hotKeys.add({receiver, id, modifiers, virtualKey});
    const auto bound = m_boundWhenAsked.find({modifiers, virtualKey});
    m_pendingAnswers.push_back({receiver, id, registered, registered ? "" : "the combination is not valid or taken",
                                registered && bound != m_boundWhenAsked.end() ? bound->second : ""});
    return registered;
}

void FakeDesktop::answerHotKeys() {
    for (const HotKeyAnswer& answer : std::exchange(m_pendingAnswers, {})) {
        if (m_answerHandler) {
            m_answerHandler(answer);
        }
    }
}

bool FakeDesktop::UnregisterHotKey(HotKeyReceiver receiver, int id) {
    return m_hotKeys.remove(receiver, id).has_value();
}

bool FakeDesktop::pressHotKey(unsigned modifiers, unsigned virtualKey) {
    const auto registration = m_hotKeys.find(modifiers, virtualKey);
    if (!registration) {
        return false;
    }
    // `registration` is a copy, so the handler may unregister the key. The press counts as taken
    // even when no handler is set.
    if (m_hotKeyHandler) {
        m_hotKeyHandler(*registration);
    }
    return true;
}

bool FakeDesktop::sendSessionEvent(int event) {
    if (!m_sessionHandler) {
        return false;
    }
    m_sessionHandler(event);
    return true;
}

} // namespace vexa::platform
