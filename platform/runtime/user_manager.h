#pragma once

// Whether this session has a systemd user manager, which runs the user units of the suite.

namespace vexa::platform {

// True when the user manager's private socket lies in the session's runtime folder (XDG_RUNTIME_DIR).
bool userManagerRuns();

} // namespace vexa::platform
