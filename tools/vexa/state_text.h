#pragma once

// How the vexa command shows Lookout's state and profiles: text for people, JSON for scripts and status
// bars. Profiles and layers are numbered from 1 here, as Workbench shows them.

#include "lookout/control.h"

#include <string>
#include <vector>

namespace vexa::tools {

std::string stateText(const LookoutState& state);
std::string stateJson(const LookoutState& state);
// The one line `vexa watch` prints per change.
std::string stateLine(const LookoutState& state);
// What `watch` prints while no Lookout runs.
std::string notRunningLine(bool json);

std::string profilesText(const std::vector<ProfileListing>& profiles);
std::string profilesJson(const std::vector<ProfileListing>& profiles);

// `text` as a JSON string, quotes included.
std::string jsonString(const std::string& text);

} // namespace vexa::tools
