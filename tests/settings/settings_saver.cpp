#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"

#include <cstring>
#include <filesystem>

// Usage: vexa-test-settings-saver STOP_FILE
// Saves the program's image to the user's store, filled with byte 1, 2, 3, ... in turn, until STOP_FILE
// exists.
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path stop = argv[1];
    vexa::ProgramSettings settings(vexa::platform::userRegistry());
    for (unsigned turn = 0; !std::filesystem::exists(stop) && turn < 100000; ++turn) {
        std::memset(&settings.image(), static_cast<int>(turn % 250 + 1), sizeof(vexa::SettingsBlock));
        settings.SaveSettings();
    }
    return 0;
}
