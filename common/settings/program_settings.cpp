#include "common/settings/program_settings.h"

#include "common/settings/media_player_value.h"
#include "common/settings/settings_layout.h"
#include "platform/registry/registry.h"

#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace vexa {

namespace {

// A one-byte value holds the lowest byte of a 32-bit field, which is its first byte in memory.
static_assert(std::endian::native == std::endian::little);

using Image = std::span<const std::uint8_t>;

// Reads the values of the fields a program changed: usually a few (a clamped index, an edit not yet
// saved), each found through the index, where one pass would read the whole key.
void readChanged(const platform::RegistryKey& key, std::span<platform::ValueRead> reads, std::size_t fields) {
    if (reads.size() * 8 > fields) {
        key.readValues(reads);
        return;
    }
    for (platform::ValueRead& read : reads) {
        read.result = key.readValue(read.name, read.buffer);
    }
}

// Reads a key's values into the image in one pass: all of them, or only those written after `since`
// and, whole, those the program changed since it last read or wrote them, whose stored bytes the image
// no longer holds. Returns false when the store could not be read.
// The key's records are read only when `records` is set.
bool readKey(const platform::RegistryKey& key, const StoredKey& layout, StoredImage& stored,
             std::optional<std::uint64_t> since, std::span<std::uint8_t> image, bool records) {
    std::vector<platform::ValueRead> reads;
    std::vector<const StoredField*> fields;
    std::vector<const StoredField*> changed;
    reads.reserve(layout.byName.size());
    fields.reserve(layout.byName.size());
    const auto add = [&](const StoredField& field) {
        reads.push_back({field.name, image.subspan(field.offset, field.width), {}});
        fields.push_back(&field);
    };
    for (const StoredField& field : layout.byName) {
        if (field.record && !records) {
            continue;
        }
        if (since && (stored.differs(field, image) || !stored.held(field))) {
            changed.push_back(&field);
        } else {
            add(field);
        }
    }
    const std::size_t unchanged = reads.size();
    for (const StoredField* field : changed) {
        add(*field);
    }
    const std::span<platform::ValueRead> all(reads);
    if (since) {
        key.readValuesWrittenAfter(all.first(unchanged), *since);
        readChanged(key, all.subspan(unchanged), layout.byName.size());
    } else {
        key.readValues(all);
    }
    bool intact = true;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const platform::ReadResult& result = reads[i].result;
        if (result.status != platform::ReadStatus::Unchanged) {
            intact = intact && result.status != platform::ReadStatus::Failed;
            stored.read(*fields[i], result, image);
        }
    }
    return intact;
}

// Reads the records of a profile that the image does not hold, whole.
void readMissingRecords(platform::Registry& registry, const StoredKey& layout, StoredImage& stored,
                        std::span<std::uint8_t> image) {
    std::vector<platform::ValueRead> reads;
    std::vector<const StoredField*> fields;
    for (const StoredField& field : layout.byName) {
        if (field.record && !stored.held(field)) {
            reads.push_back({field.name, image.subspan(field.offset, field.width), {}});
            fields.push_back(&field);
        }
    }
    const auto key = reads.empty() ? std::nullopt : registry.openKey(layout.path);
    if (!key) {
        return;
    }
    key->readValues(reads);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        stored.read(*fields[i], reads[i].result, image);
    }
}

// Reads every value in one snapshot, so that a save by the other program lands wholly before or after
// this load, and sets every byte of the image: what no value fills is zero. With
// HeldRecords::ActiveProfile only the records of the profile the header names are read. Returns false
// when a key of the layout is missing; the keys that exist are read anyway.
bool readImage(platform::Registry& registry, StoredImage& stored, std::span<std::uint8_t> image, HeldRecords held) {
    platform::Registry::Transaction snapshot = registry.beginRead();
    // Reads outside a snapshot could mix two saves; an unreadable store loads as an empty one.
    if (!snapshot.active()) {
        std::memset(image.data(), 0, image.size());
        return true;
    }
    const std::optional<platform::StoreHistory> history = registry.history();
    const std::optional<std::uint64_t> since = stored.catchUpFrom(history);
    if (!since) {
        stored.forget();
    }
    for (const auto& [offset, length] : settingsLayout().gaps()) {
        std::memset(image.data() + offset, 0, length);
    }
    bool complete = true;
    bool intact = true;
    // The header comes first, so the active profile is known by the time the profiles are read.
    const auto& block = *reinterpret_cast<const SettingsBlock*>(image.data());
    for (const StoredKey& layout : settingsLayout().keys()) {
        const bool records =
            held == HeldRecords::All || &layout == &settingsLayout().profileKey(activeProfileIndex(block));
        if (const auto key = registry.openKey(layout.path)) {
            intact = readKey(*key, layout, stored, since, image, records) && intact;
            continue;
        }
        complete = false;
        for (const StoredField& field : layout.fields) {
            if (records || !field.record) {
                stored.read(field, {}, image);
            }
        }
    }
    snapshot.commit();
    // What could not be read is zero in this load, and read again in the next.
    stored.settle(registry.changeStamp(), intact ? history : std::nullopt);
    stored.holdBaseline(history);
    return complete;
}

void createKeys(platform::Registry& registry) {
    platform::Registry::Transaction transaction = registry.beginWrite();
    for (const StoredKey& layout : settingsLayout().keys()) {
        registry.openKey(layout.path, platform::OpenMode::Create);
    }
    transaction.commit();
}

// Which fields a save writes.
enum class SaveScope {
    Everything,        // the program never loaded or saved through this connection: all of them
    ChangedOrUnstored, // nobody wrote since: those changed, and those the store does not hold exactly
    Changed,           // the store changed since: only those the program changed, leaving the other's alone
};

SaveScope saveScope(const StoredImage& stored, std::uint64_t stamp,
                    const std::optional<platform::StoreHistory>& history) {
    if (!stored.hasBaseline(history)) {
        return SaveScope::Everything;
    }
    return stored.describes(stamp) ? SaveScope::ChangedOrUnstored : SaveScope::Changed;
}

bool mustWrite(const StoredField& field, Image image, const StoredImage& stored, SaveScope scope) {
    switch (scope) {
    case SaveScope::Everything:
        return true;
    case SaveScope::ChangedOrUnstored:
        return !stored.holds(field, image);
    case SaveScope::Changed:
        return stored.differs(field, image);
    }
    return true;
}

// Writes the key's values that the scope asks for and lists those written; returns whether every one was.
bool saveKey(platform::Registry& registry, const StoredKey& layout, Image image, const StoredImage& stored,
             SaveScope scope, std::vector<const StoredField*>& written) {
    std::optional<platform::RegistryKey> key;
    bool complete = true;
    for (const StoredField& field : layout.fields) {
        if (!field.saved || !stored.held(field) || !mustWrite(field, image, stored, scope)) {
            continue;
        }
        if (!key && !(key = registry.openKey(layout.path, platform::OpenMode::Create))) {
            return false;
        }
        if (key->writeValue(field.name, platform::REG_BINARY, image.subspan(field.offset, field.width))) {
            written.push_back(&field);
        } else {
            complete = false;
        }
    }
    return complete;
}

// After the save's commit the baseline takes in what landed. `whole` is the history at which the image is
// the whole store, when it is.
void settleSave(platform::Registry& registry, StoredImage& stored, Image image, SaveScope scope,
                const std::vector<const StoredField*>& written, bool complete,
                std::optional<platform::StoreHistory> whole) {
    for (const StoredField* field : written) {
        stored.remember(*field, image);
    }
    if (scope == SaveScope::Everything && !complete) {
        stored.forget();
        return;
    }
    if (scope == SaveScope::Changed) {
        stored.stopDescribing();
    } else {
        stored.settle(registry.changeStamp(), whole);
    }
    stored.holdBaseline(registry.history());
}

SaveResult unsaved(const char* reason, platform::StoreProblem problem) {
    return {false, reason, problem == platform::StoreProblem::None ? platform::StoreProblem::Other : problem, {}};
}

} // namespace

ProgramSettings::ProgramSettings(platform::Registry& store, HeldRecords held)
    : m_store(store), m_held(held),
      m_image(makeLargeBlock<SettingsBlock>(held == HeldRecords::All ? BlockPages::Huge : BlockPages::Ordinary)) {}

ProgramSettings::~ProgramSettings() = default;

void ProgramSettings::LoadSettings() {
    const std::span<std::uint8_t> image(reinterpret_cast<std::uint8_t*>(m_image.get()), sizeof(SettingsBlock));
    // The first load makes the keys of the layout, so that they exist from then on.
    if (!readImage(m_store, m_stored, image, m_held)) {
        createKeys(m_store);
        readImage(m_store, m_stored, image, m_held);
    }
    clampIndexes(*m_image);
    if (m_held == HeldRecords::ActiveProfile) {
        releaseRecordsBut(currentProfile());
    }
    m_mediaPlayer = m_storedMediaPlayer = readMediaPlayer(m_store);
}

void ProgramSettings::holdActiveProfile() {
    if (m_held == HeldRecords::All) {
        return;
    }
    readRecordsOf(currentProfile());
    releaseRecordsBut(currentProfile());
}

void ProgramSettings::readRecordsOf(std::optional<int> profile) {
    const std::span<std::uint8_t> image(reinterpret_cast<std::uint8_t*>(m_image.get()), sizeof(SettingsBlock));
    platform::Registry::Transaction snapshot = m_store.beginRead();
    // Records that cannot be read now stay out of the image, and out of its saves, until the next try.
    if (!snapshot.active()) {
        return;
    }
    for (int index = 0; index < PROFILE_COUNT; ++index) {
        if (!profile || index == *profile) {
            readMissingRecords(m_store, settingsLayout().profileKey(index), m_stored, image);
        }
    }
    snapshot.commit();
}

void ProgramSettings::releaseRecordsBut(int profile) {
    for (int index = 0; index < PROFILE_COUNT; ++index) {
        bool held = false;
        for (const StoredField& field : settingsLayout().profileKey(index).fields) {
            if (field.record && index != profile && m_stored.held(field)) {
                m_stored.release(field);
                held = true;
            }
        }
        if (held) {
            auto& buttons = m_image->Profiles[index].Buttons;
            discardBytes({reinterpret_cast<std::uint8_t*>(&buttons), sizeof buttons});
        }
    }
}

SaveResult ProgramSettings::SaveSettings() {
    const SaveResult result = saveOnce();
    if (result.problem != platform::StoreProblem::Damaged) {
        return result;
    }
    // The damaged file stays as it is for whoever wants to look into it. The fresh store holds nothing of
    // the image, so the save writes all of it, with whatever records of the other profiles the damaged
    // file still gives where the image does not hold them.
    if (m_held == HeldRecords::ActiveProfile) {
        readRecordsOf(std::nullopt);
    }
    SaveResult fresh = result;
    if (const auto kept = m_store.startAfresh()) {
        m_stored.forget();
        fresh = saveOnce();
        fresh.keptAs = kept;
    }
    if (m_held == HeldRecords::ActiveProfile) {
        releaseRecordsBut(currentProfile());
    }
    return fresh;
}

SaveResult ProgramSettings::saveOnce() {
    const Image image(reinterpret_cast<const std::uint8_t*>(m_image.get()), sizeof(SettingsBlock));
    // The whole image lands at once or not at all.
    platform::Registry::Transaction transaction = m_store.beginWrite();
    // Writing value by value outside one transaction could leave half a save behind.
    if (!transaction.active()) {
        return unsaved("the settings store cannot be written", m_store.lastProblem());
    }
    const SaveScope scope = saveScope(m_stored, m_store.changeStamp(), m_store.history());
    std::vector<const StoredField*> written;
    bool complete = true;
    for (const StoredKey& layout : settingsLayout().keys()) {
        complete = saveKey(m_store, layout, image, m_stored, scope, written) && complete;
    }
    const bool playerWritten = m_mediaPlayer == m_storedMediaPlayer || writeMediaPlayer(m_store, m_mediaPlayer);
    // An image that was the whole of the store stays so with what this save wrote.
    const auto whole = scope == SaveScope::ChangedOrUnstored && m_stored.isWhole() ? m_store.history() : std::nullopt;
    if (!transaction.commit()) {
        if (scope != SaveScope::Everything) {
            // Nothing landed and the baseline took nothing in: the next save writes the same changes.
            m_stored.stopDescribing();
            m_stored.holdBaseline(m_store.history());
        }
        return unsaved("the settings store did not keep the save", m_store.lastProblem());
    }
    settleSave(m_store, m_stored, image, scope, written, complete, whole);
    if (playerWritten) {
        m_storedMediaPlayer = m_mediaPlayer;
    }
    // A value that could not be written is skipped and the rest is still saved, but the user is told.
    if (complete && playerWritten) {
        return {};
    }
    return unsaved(written.empty() ? "the settings store cannot be written"
                                   : "some values could not be written to the settings store",
                   m_store.lastProblem());
}

void ProgramSettings::takeSavedSwitch(bool profile, bool layer) {
    if (profile) {
        takeAsStored(&m_image->ProfileCurrent);
    }
    if (layer) {
        takeAsStored(&activeProfile(*m_image).Keymap);
    }
}

void ProgramSettings::takeAsStored(const void* field) {
    const Image image(reinterpret_cast<const std::uint8_t*>(m_image.get()), sizeof(SettingsBlock));
    const auto offset = static_cast<std::size_t>(static_cast<const std::uint8_t*>(field) - image.data());
    for (const StoredKey& key : settingsLayout().keys()) {
        for (const StoredField& stored : key.fields) {
            if (stored.offset == offset) {
                m_stored.remember(stored, image);
                return;
            }
        }
    }
}

bool ProgramSettings::changedSinceLastSave() const {
    return m_mediaPlayer != m_storedMediaPlayer ||
           m_stored.differsFromBaseline({reinterpret_cast<const std::uint8_t*>(m_image.get()), sizeof(SettingsBlock)});
}

int ProgramSettings::currentProfile() const {
    return activeProfileIndex(*m_image);
}

int ProgramSettings::currentLayer() const {
    return currentLayerIndex(activeProfile(*m_image));
}

} // namespace vexa
