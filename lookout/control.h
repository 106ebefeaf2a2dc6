#pragma once

// What can be asked of a running Lookout, named once: the window's messages, the tray and the session
// bus's control interface all translate what they receive into these calls, so every way in does the
// same thing. The commands run on the main window's thread, in their turn among the other events.

#include <cstdint>
#include <string>
#include <vector>

namespace vexa {

// What Lookout shows of itself. Profiles and layers are numbered from 0, as they are stored.
struct LookoutState {
    int activeProfile = 0;
    int activeLayer = 0;
    std::string profileName;
    bool functionsEnabled = true; // false while the quick-switch hot key has cleared the key mask
    bool driverConnected = false;
    std::string keyboard;          // what the driver serves
    std::string injectionMethod;   // how key functions inject input
    std::string foregroundProgram; // as the automatic switch last saw it

    bool operator==(const LookoutState&) const = default;
};

struct ProfileListing {
    int index = 0;
    std::string name;
    std::string program; // the program the profile is bound to, empty when none
    bool autoSwitch = false;

    bool operator==(const ProfileListing&) const = default;
};

class LookoutStateSource {
public:
    virtual ~LookoutStateSource() = default;
    virtual LookoutState State() const = 0;
    virtual std::vector<ProfileListing> Profiles() const = 0;
};

class LookoutControl : public LookoutStateSource {
public:
    // Loads the settings again, downloads the active layer's key mask and renews the hot key.
    virtual void Reload() = 0;
    virtual void OpenWorkbench() = 0;
    // Ends Lookout after the exit's second, closing the companion programs.
    virtual void Quit() = 0;
    // As a profile key does: mask download, save, notice when asked, Workbench told. A profile or layer
    // out of range keeps the current one.
    virtual void SwitchProfile(std::int32_t profile, std::int32_t layer, bool showNotice) = 0;
    // What the quick-switch hot key turns off and on: false clears the driver's key mask.
    virtual void SetFunctionsEnabled(bool enabled) = 0;
};

} // namespace vexa
