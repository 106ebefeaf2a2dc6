#pragma once

// `vexa watch`: one line (or one JSON object) with Lookout's whole state at start and after every change
// that Lookout announces, and a line saying it is not running when it ends; it goes on watching for the
// next Lookout. Returns only when the bus goes.

#include "tools/vexa/lookout_client.h"

#include <cstdio>

namespace vexa::tools {

int watchState(LookoutClient& client, bool json, std::FILE* out);

} // namespace vexa::tools
