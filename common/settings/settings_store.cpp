#include "common/settings/settings_store.h"

#include "common/settings/settings_layout.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace vexa {

namespace {

// A one-byte value holds the lowest byte of a 32-bit field, which is its first byte in memory.
static_assert(std::endian::native == std::endian::little);

using Image = std::span<const std::uint8_t>;

// What a store held when this process last read or wrote it through one connection: the image a load
// gives, and for each field whether the store holds it as a binary value of exactly the field's bytes.
// A save writes only the fields the program changed since, so that it never takes back what the other
// program saved meanwhile; a load after another program's save reads only the values written since.
class StoredImage {
public:
    std::uint64_t connection() const { return m_connection; }
    std::uint64_t lastUse() const { return m_lastUse; }
    void use(std::uint64_t turn) { m_lastUse = turn; }

    // Begins to describe the store of another connection, knowing nothing of it yet.
    void take(std::uint64_t connection) {
        m_connection = connection;
        forget();
    }
    void forget() {
        m_stamp = 0;
        m_history.reset();
        m_baseline = false;
        if (!m_bytes) {
            m_bytes = std::make_unique_for_overwrite<std::array<std::uint8_t, sizeof(SettingsBlock)>>();
        }
        m_known.assign(settingsLayout().fieldCount(), false);
    }
    // Ends a load or a save: this describes the store while its change stamp stays `stamp`, and when a
    // history is given, the whole image is what a load gives when the store's history stands there.
    void settle(std::uint64_t stamp, std::optional<platform::StoreHistory> history) {
        m_stamp = stamp;
        m_history = history;
    }
    // A save left what the other program wrote meanwhile in the store: this no longer describes it, but a
    // load still catches up from where the history stood, reading those values and this save's alike.
    void stopDescribing() { m_stamp = 0; }
    // The image is what the program last loaded or saved, the baseline its next save compares with. What
    // the connection had rolled back by then is kept: a rollback later may have taken back writes that
    // the baseline counts as done.
    void holdBaseline(const std::optional<platform::StoreHistory>& history) {
        m_baseline = true;
        m_undone = history ? std::optional(history->undone) : std::nullopt;
    }
    bool hasBaseline(const std::optional<platform::StoreHistory>& history) const {
        return m_baseline && (!history || !m_undone || history->undone == *m_undone);
    }

    // Whether nothing changed the store since this last described it.
    bool describes(std::uint64_t stamp) const { return m_stamp != 0 && m_stamp == stamp; }
    bool isWhole() const { return m_history.has_value(); }
    // The generation after which a load reads what was written, to bring this image up to the store; nothing
    // when the whole store must be read.
    std::optional<std::uint64_t> catchUpFrom(const std::optional<platform::StoreHistory>& history) const {
        if (!m_history || !history || !history->catchesUpFrom(*m_history)) {
            return std::nullopt;
        }
        return m_history->generation;
    }

    std::span<const std::uint8_t> bytes() const { return {m_bytes->data(), m_bytes->size()}; }
    std::span<std::uint8_t> field(const StoredField& field) { return {m_bytes->data() + field.offset, field.width}; }
    void clear(std::size_t offset, std::size_t length) { std::memset(m_bytes->data() + offset, 0, length); }

    // Takes in a field read into field(): the value fills its leading bytes and the rest is zero; a value
    // that is missing, unreadable or longer than the field leaves the whole field zero.
    void read(const StoredField& field, const platform::ReadResult& result) {
        const std::size_t filled = result.status == platform::ReadStatus::Ok ? result.size : 0;
        clear(field.offset + filled, field.width - filled);
        m_known[field.index] = filled == field.width && result.type == platform::REG_BINARY;
    }
    // A save wrote the field with its bytes in `image`.
    void remember(const StoredField& field, Image image) {
        std::memcpy(m_bytes->data() + field.offset, image.data() + field.offset, field.width);
        m_known[field.index] = true;
    }
    bool holds(const StoredField& field, Image image) const { return m_known[field.index] && !differs(field, image); }
    bool differs(const StoredField& field, Image image) const {
        return std::memcmp(m_bytes->data() + field.offset, image.data() + field.offset, field.width) != 0;
    }

private:
    std::uint64_t m_connection = 0;                  // its Registry::serial()
    std::uint64_t m_stamp = 0;                       // 0: describes no store
    std::optional<platform::StoreHistory> m_history; // when the whole image is what a load gives
    std::uint64_t m_lastUse = 0;
    std::unique_ptr<std::array<std::uint8_t, sizeof(SettingsBlock)>> m_bytes;
    std::vector<bool> m_known; // by field index
    bool m_baseline = false;
    std::optional<std::uint64_t> m_undone;
};

// Each program uses one store; tests and the benchmark use more connections in one process.
class StoredImages {
public:
    std::mutex& mutex() { return m_mutex; }
    // The image of this connection's store, or the least recently used one, taken for it.
    StoredImage& imageOf(std::uint64_t connection) {
        auto image = std::find_if(m_images.begin(), m_images.end(), [connection](const StoredImage& candidate) {
            return candidate.connection() == connection;
        });
        if (image == m_images.end()) {
            image = std::min_element(m_images.begin(), m_images.end(), [](const StoredImage& a, const StoredImage& b) {
                return a.lastUse() < b.lastUse();
            });
            image->take(connection);
        }
        image->use(++m_turn);
        return *image;
    }

private:
    std::mutex m_mutex;
    std::array<StoredImage, 2> m_images;
    std::uint64_t m_turn = 0;
};

StoredImages& storedImages() {
    static StoredImages images;
    return images;
}

// Reads a key's values into the stored image in one pass: all of them, or only those written after
// `since`. Returns false when the store could not be read.
bool readKey(const platform::RegistryKey& key, const StoredKey& layout, StoredImage& stored,
             std::optional<std::uint64_t> since) {
    std::vector<platform::ValueRead> reads;
    reads.reserve(layout.byName.size());
    for (const StoredField& field : layout.byName) {
        reads.push_back({field.name, stored.field(field), {}});
    }
    if (since) {
        key.readValuesWrittenAfter(reads, *since);
    } else {
        key.readValues(reads);
    }
    bool intact = true;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const platform::ReadResult& result = reads[i].result;
        if (result.status != platform::ReadStatus::Unchanged) {
            intact = intact && result.status != platform::ReadStatus::Failed;
            stored.read(layout.byName[i], result);
        }
    }
    return intact;
}

// Reads every value in one snapshot, so that a save by the other program lands wholly before or after
// this load, and sets every byte of the image: what no value fills is zero. Returns false when a key of
// the layout is missing; the keys that exist are read anyway.
bool readImage(platform::Registry& registry, std::span<std::uint8_t> image) {
    platform::Registry::Transaction snapshot = registry.beginRead();
    // Reads outside a snapshot could mix two saves; an unreadable store loads as an empty one.
    if (!snapshot.active()) {
        std::memset(image.data(), 0, image.size());
        return true;
    }
    StoredImage& stored = storedImages().imageOf(registry.serial());
    const std::optional<platform::StoreHistory> history = registry.history();
    const std::optional<std::uint64_t> since = stored.catchUpFrom(history);
    if (!since) {
        stored.forget();
        for (const auto& [offset, length] : settingsLayout().gaps()) {
            stored.clear(offset, length);
        }
    }
    bool complete = true;
    bool intact = true;
    for (const StoredKey& layout : settingsLayout().keys()) {
        if (const auto key = registry.openKey(layout.path)) {
            intact = readKey(*key, layout, stored, since) && intact;
            continue;
        }
        complete = false;
        for (const StoredField& field : layout.fields) {
            stored.read(field, {});
        }
    }
    snapshot.commit();
    // What could not be read is zero in this load, and read again in the next.
    stored.settle(registry.changeStamp(), intact ? history : std::nullopt);
    stored.holdBaseline(history);
    std::memcpy(image.data(), stored.bytes().data(), image.size());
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
        if (!field.saved || !mustWrite(field, image, stored, scope)) {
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

void reportUnsaved() {
    std::fputs("vexa: the settings were not saved completely: the settings store cannot be written\n", stderr);
}

} // namespace

SettingsBlock& programSettings() {
    static SettingsBlock settings{};
    return settings;
}

void LoadSettings(SettingsBlock& block, platform::Registry& registry) {
    const std::span<std::uint8_t> image(reinterpret_cast<std::uint8_t*>(&block), sizeof block);
    const std::lock_guard lock(storedImages().mutex());
    // The first load makes the keys of the layout, so that they exist from then on.
    if (!readImage(registry, image)) {
        createKeys(registry);
        readImage(registry, image);
    }
    clampIndexes(block);
}

void SaveSettings(const SettingsBlock& block, platform::Registry& registry) {
    const Image image(reinterpret_cast<const std::uint8_t*>(&block), sizeof block);
    const std::lock_guard lock(storedImages().mutex());
    // The whole image lands at once or not at all.
    platform::Registry::Transaction transaction = registry.beginWrite();
    // Writing value by value outside one transaction could leave half a save behind.
    if (!transaction.active()) {
        reportUnsaved();
        return;
    }
    StoredImage& stored = storedImages().imageOf(registry.serial());
    const SaveScope scope = saveScope(stored, registry.changeStamp(), registry.history());
    std::vector<const StoredField*> written;
    bool complete = true;
    for (const StoredKey& layout : settingsLayout().keys()) {
        complete = saveKey(registry, layout, image, stored, scope, written) && complete;
    }
    // An image that was the whole of the store stays so with what this save wrote.
    const auto whole = scope == SaveScope::ChangedOrUnstored && stored.isWhole() ? registry.history() : std::nullopt;
    const bool committed = transaction.commit();
    if (committed) {
        settleSave(registry, stored, image, scope, written, complete, whole);
    } else if (scope != SaveScope::Everything) {
        // Nothing landed and the baseline took nothing in: the next save writes the same changes.
        stored.stopDescribing();
        stored.holdBaseline(registry.history());
    }
    // A value that could not be written is skipped and the rest is still saved, but the user is told.
    if (!committed || !complete) {
        reportUnsaved();
    }
}

void LoadSettings() {
    LoadSettings(programSettings(), platform::userRegistry());
}

void SaveSettings() {
    SaveSettings(programSettings(), platform::userRegistry());
}

} // namespace vexa
