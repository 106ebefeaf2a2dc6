#include "common/settings/settings_store.h"

#include <cstring>
#include <filesystem>

// Usage: vexa-test-settings-saver STOP_FILE
// Saves the program-wide image to the user's store, filled with byte 1, 2, 3, ... in turn, until
// STOP_FILE exists.
int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path stop = argv[1];
    vexa::SettingsBlock& block = vexa::programSettings();
    for (unsigned turn = 0; !std::filesystem::exists(stop) && turn < 100000; ++turn) {
        std::memset(&block, static_cast<int>(turn % 250 + 1), sizeof block);
        vexa::SaveSettings();
    }
    return 0;
}
