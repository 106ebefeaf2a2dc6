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

// What a store held when this process last read or wrote it, so that a save writes only the values
// whose bytes differ. It describes the store only while the registry's change stamp is `stamp`: another
// program's save, or any other change, moves the stamp on and the next save writes every value.
class StoredImage {
public:
    std::uint64_t stamp() const { return m_stamp; }
    void setStamp(std::uint64_t stamp) { m_stamp = stamp; }
    std::uint64_t lastUse() const { return m_lastUse; }
    void use(std::uint64_t turn) { m_lastUse = turn; }

    void forget() {
        m_stamp = 0;
        if (!m_bytes) {
            m_bytes = std::make_unique_for_overwrite<std::array<std::uint8_t, sizeof(SettingsBlock)>>();
        }
        m_known.assign(settingsLayout().fieldCount(), false);
    }
    // The store holds `field` as a binary value of exactly these bytes.
    void remember(const StoredField& field, Image image) {
        std::memcpy(m_bytes->data() + field.offset, image.data() + field.offset, field.width);
        m_known[field.index] = true;
    }
    // The same for a field just read. Mostly its bytes are those of the last load already: comparing
    // only reads memory, which for 5 MB is much cheaper than writing it.
    void refresh(const StoredField& field, Image image) {
        if (std::memcmp(m_bytes->data() + field.offset, image.data() + field.offset, field.width) != 0) {
            std::memcpy(m_bytes->data() + field.offset, image.data() + field.offset, field.width);
        }
        m_known[field.index] = true;
    }
    bool holds(const StoredField& field, Image image) const {
        return m_known[field.index] &&
               std::memcmp(m_bytes->data() + field.offset, image.data() + field.offset, field.width) == 0;
    }

private:
    std::uint64_t m_stamp = 0; // 0: describes no store
    std::uint64_t m_lastUse = 0;
    std::unique_ptr<std::array<std::uint8_t, sizeof(SettingsBlock)>> m_bytes;
    std::vector<bool> m_known; // by field index
};

// Each program uses one store; tests and the benchmark use two connections in one process.
class StoredImages {
public:
    std::mutex& mutex() { return m_mutex; }
    // The image that describes the store with this stamp, or the least recently used one, forgotten.
    StoredImage& imageFor(std::uint64_t stamp) {
        auto image = std::find_if(m_images.begin(), m_images.end(),
                                  [stamp](const StoredImage& candidate) { return candidate.stamp() == stamp; });
        if (image == m_images.end()) {
            image = std::min_element(m_images.begin(), m_images.end(), [](const StoredImage& a, const StoredImage& b) {
                return a.lastUse() < b.lastUse();
            });
            image->forget();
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

void zero(std::span<std::uint8_t> image, std::size_t offset, std::size_t length) {
    std::memset(image.data() + offset, 0, length);
}

// Reads a key's values in one pass. A value fills the leading bytes of its field and the rest is zero; a
// value that is missing, unreadable or longer than its field leaves the whole field zero.
void readKey(const platform::RegistryKey& key, const StoredKey& layout, std::span<std::uint8_t> image,
             StoredImage& stored) {
    std::vector<platform::ValueRead> reads;
    reads.reserve(layout.byName.size());
    for (const StoredField& field : layout.byName) {
        reads.push_back({field.name, image.subspan(field.offset, field.width), {}});
    }
    key.readValues(reads);
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const platform::ReadResult& result = reads[i].result;
        const StoredField& field = layout.byName[i];
        const std::size_t filled = result.status == platform::ReadStatus::Ok ? result.size : 0;
        zero(image, field.offset + filled, field.width - filled);
        if (filled == field.width && result.type == platform::REG_BINARY) {
            stored.refresh(field, image);
        }
    }
}

// Reads every value in one snapshot, so that a save by the other program lands wholly before or after
// this load, and sets every byte of the image: what no value fills is zero. Returns false when a key of
// the layout is missing; the keys that exist are read anyway.
bool readImage(platform::Registry& registry, std::span<std::uint8_t> image) {
    platform::Registry::Transaction snapshot = registry.beginRead();
    // Reads outside a snapshot could mix two saves; an unreadable store loads as an empty one.
    if (!snapshot.active()) {
        zero(image, 0, image.size());
        return true;
    }
    StoredImage& stored = storedImages().imageFor(registry.changeStamp());
    stored.forget();
    for (const auto& [offset, length] : settingsLayout().gaps()) {
        zero(image, offset, length);
    }
    bool complete = true;
    for (const StoredKey& layout : settingsLayout().keys()) {
        if (const auto key = registry.openKey(layout.path)) {
            readKey(*key, layout, image, stored);
            continue;
        }
        complete = false;
        for (const StoredField& field : layout.fields) {
            zero(image, field.offset, field.width);
        }
    }
    snapshot.commit();
    stored.setStamp(registry.changeStamp());
    return complete;
}

void createKeys(platform::Registry& registry) {
    platform::Registry::Transaction transaction = registry.beginWrite();
    for (const StoredKey& layout : settingsLayout().keys()) {
        registry.openKey(layout.path, platform::OpenMode::Create);
    }
    transaction.commit();
}

// Writes the key's values that the store does not already hold; returns whether every one was written.
bool saveKey(platform::Registry& registry, const StoredKey& layout, Image image, StoredImage& stored,
             bool storedIsCurrent) {
    std::optional<platform::RegistryKey> key;
    bool written = true;
    for (const StoredField& field : layout.fields) {
        if (!field.saved || (storedIsCurrent && stored.holds(field, image))) {
            continue;
        }
        if (!key && !(key = registry.openKey(layout.path, platform::OpenMode::Create))) {
            return false;
        }
        if (key->writeValue(field.name, platform::REG_BINARY, image.subspan(field.offset, field.width))) {
            stored.remember(field, image);
        } else {
            written = false;
        }
    }
    return written;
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
    StoredImage& stored = storedImages().imageFor(registry.changeStamp());
    const bool storedIsCurrent = stored.stamp() != 0;
    bool written = true;
    for (const StoredKey& layout : settingsLayout().keys()) {
        written = saveKey(registry, layout, image, stored, storedIsCurrent) && written;
    }
    const bool committed = transaction.commit();
    stored.setStamp(committed && written ? registry.changeStamp() : 0);
    // A value that could not be written is skipped and the rest is still saved, but the user is told.
    if (!committed || !written) {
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
