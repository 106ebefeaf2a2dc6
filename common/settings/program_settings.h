#pragma once

// The program-wide settings image and its store: one binary value per field under
// "Software\Ravezidurir\Setting" and its sub-keys "Profile0".."Profile9" of the user's registry. Each
// program's main makes one ProgramSettings for its whole run and hands it to the parts that read, change,
// load or save the image.

#include "common/settings/large_block.h"
#include "common/settings/settings_block.h"
#include "common/settings/stored_image.h"
#include "platform/registry/registry.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vexa {

// How a save went: the whole image is in the store, or why not, in words and as a kind the program can
// say in the user's language.
struct SaveResult {
    bool saved = true;
    std::string reason; // empty when saved
    platform::StoreProblem problem = platform::StoreProblem::None;
    // The store's file was found damaged and kept under this name (empty when not known); the save went
    // to a fresh store.
    std::optional<std::filesystem::path> keptAs;
};

// Which profiles' key records the image holds.
enum class HeldRecords {
    All,           // every profile's: the program shows and edits any of them
    ActiveProfile, // the active profile's only: the program executes no others, and reads a profile's in
                   // when it becomes active
};

class ProgramSettings {
public:
    // `store` is the program's connection to the user's store and must outlive this. The image starts
    // all zero.
    explicit ProgramSettings(platform::Registry& store, HeldRecords held = HeldRecords::All);
    ~ProgramSettings();
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

    SettingsBlock& image() { return *m_image; }
    const SettingsBlock& image() const { return *m_image; }

    // Replaces the image with the stored one. A value that cannot be read leaves its field zero; a store
    // without settings loads as an all-zero image, and its keys are made on the way. With
    // HeldRecords::ActiveProfile the records of the other profiles are left out and read as zero.
    void LoadSettings();

    // With HeldRecords::ActiveProfile, after ProfileCurrent changed: reads the records of the active
    // profile from the store where the image does not hold them, and gives back the others' memory, which
    // then reads as zero. Saves leave the records the image does not hold as the store has them.
    void holdActiveProfile();

    // How long a save waits for the write lock another program holds before it fails as Locked; a program
    // that must stay responsive waits briefly and tries again later.
    void setLockWait(std::chrono::milliseconds wait) { m_store.setBusyTimeout(wait); }

    // Writes the image to the store as one transaction. Only the fields the program changed since it last
    // loaded or saved are written (all of them the first time), so that the other program's newer changes
    // stay. A value that cannot be written is skipped and the rest is still saved; the result says so.
    // A store found damaged is kept aside and the whole image saved into a fresh one.
    SaveResult SaveSettings();

    // The other program saved the image's active profile and that profile's current layer as the image now
    // holds them, and said so (Lookout after a profile switch): `profile` and `layer` tell which of the two
    // it said. They count as stored from now on, so that choosing others, even those this program last
    // loaded or saved, is a change that the next save writes.
    void takeSavedSwitch(bool profile, bool layer);

    // Whether a stored field of the image differs from what the program last loaded or saved, or it has
    // done neither yet.
    bool changedSinceLastSave() const;

    // The active profile (ProfileCurrent) and its current layer (Keymap), in range even when the image
    // holds values outside it.
    int currentProfile() const;
    int currentLayer() const;

    // The desktop player that MediaOption 4 names (media_catalogue.h), loaded and saved with the image.
    const std::string& mediaPlayer() const { return m_mediaPlayer; }
    void setMediaPlayer(std::string name) { m_mediaPlayer = std::move(name); }

private:
    SaveResult saveOnce();
    void takeAsStored(const void* field);
    void readRecordsOf(std::optional<int> profile);
    void releaseRecordsBut(int profile);

    platform::Registry& m_store;
    HeldRecords m_held;
    LargeBlock<SettingsBlock> m_image;
    StoredImage m_stored;
    std::string m_mediaPlayer;
    std::string m_storedMediaPlayer;
};

} // namespace vexa
