#pragma once

// The backends of the session port.

#include "platform/desktop/session.h"

#include <memory>

namespace vexa::platform {

// logind on the system bus (session_logind.cpp); nullptr in a build without it (session_no_logind.cpp).
std::unique_ptr<Session> createLogindSession();

// A session that reports nothing (session_absent.cpp).
std::unique_ptr<Session> createAbsentSession();

} // namespace vexa::platform
