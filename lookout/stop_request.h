#pragma once

// Lookout has been told to end (SIGINT, SIGTERM, the tray's Exit). The shut-down is queued behind what
// arrived before it, but a key function must not keep it waiting: a counted macro of long pauses can
// play for most of an hour. From the request on, the play in progress is abandoned at its wait, with
// everything it pressed released, and no key function injects anything more.

#include "platform/loop/loop.h"

namespace vexa {

class StopRequest {
public:
    explicit StopRequest(platform::Loop& loop) : m_loop(loop) {}

    // On the loop's thread, as the request arrives, also while a handler waits.
    void Request() {
        m_requested = true;
        m_loop.interruptSleep();
    }
    bool Requested() const { return m_requested; }

private:
    platform::Loop& m_loop;
    bool m_requested = false;
};

} // namespace vexa
