#include "tools/vexa/state_text.h"

#include <cstdio>

namespace vexa::tools {

namespace {

const char* jsonBool(bool value) {
    return value ? "true" : "false";
}

} // namespace

std::string jsonString(const std::string& text) {
    std::string json = "\"";
    for (const char character : text) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            json += '\\';
            json += character;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\u%04x", byte);
            json += escaped;
        } else {
            json += character;
        }
    }
    return json + "\"";
}

std::string stateText(const LookoutState& state) {
    std::string text = "Profile " + std::to_string(state.activeProfile + 1);
    if (!state.profileName.empty()) {
        text += " \"" + state.profileName + "\"";
    }
    text += ", layer " + std::to_string(state.activeLayer + 1) + "\n";
    text += std::string("Key functions: ") + (state.functionsEnabled ? "on" : "off") + "\n";
    if (!state.driverConnected) {
        text += "Driver: not connected\n";
    } else if (state.keyboard.empty()) {
        text += "Driver: connected\n";
    } else {
        text += "Driver: connected (" + state.keyboard + ")\n";
    }
    text += "Injection: " + state.injectionMethod + "\n";
    text +=
        "Foreground program: " + (state.foregroundProgram.empty() ? std::string("-") : state.foregroundProgram) + "\n";
    return text;
}

std::string stateJson(const LookoutState& state) {
    return std::string("{\"driverConnected\":") + jsonBool(state.driverConnected) +
           ",\"foregroundProgram\":" + jsonString(state.foregroundProgram) +
           ",\"functionsEnabled\":" + jsonBool(state.functionsEnabled) +
           ",\"injectionMethod\":" + jsonString(state.injectionMethod) + ",\"keyboard\":" + jsonString(state.keyboard) +
           ",\"layer\":" + std::to_string(state.activeLayer + 1) +
           ",\"profile\":" + std::to_string(state.activeProfile + 1) +
           ",\"profileName\":" + jsonString(state.profileName) + ",\"running\":true}";
}

std::string stateLine(const LookoutState& state) {
    // Appended piece by piece: GCC 12 warns wrongly about a literal plus a temporary string here.
    std::string line = "P";
    line += std::to_string(state.activeProfile + 1);
    line += " L";
    line += std::to_string(state.activeLayer + 1);
    if (!state.profileName.empty()) {
        line += " " + state.profileName;
    }
    if (!state.functionsEnabled) {
        line += " (off)";
    }
    return line;
}

std::string notRunningLine(bool json) {
    return json ? "{\"running\":false}" : "Lookout not running";
}

std::string profilesText(const std::vector<ProfileListing>& profiles) {
    std::string text;
    for (const ProfileListing& profile : profiles) {
        const std::string number = std::to_string(profile.index + 1);
        text += std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') + number + "  " + profile.name;
        if (!profile.program.empty()) {
            text += "  [" + profile.program + (profile.autoSwitch ? ", automatic" : "") + "]";
        }
        text += "\n";
    }
    return text;
}

std::string profilesJson(const std::vector<ProfileListing>& profiles) {
    std::string json = "[";
    for (const ProfileListing& profile : profiles) {
        if (json.size() > 1) {
            json += ",";
        }
        json += std::string("{\"automatic\":") + jsonBool(profile.autoSwitch) +
                ",\"name\":" + jsonString(profile.name) + ",\"profile\":" + std::to_string(profile.index + 1) +
                ",\"program\":" + jsonString(profile.program) + "}";
    }
    return json + "]";
}

} // namespace vexa::tools
