/*
 * Holds a byte copy of the settings image together with what is known about its match to the
 * store. A load or save takes in fields one at a time through read() and remember(), and settle()
 * then records the stamp and history the image answers to. After forget() no stamp, history or
 * baseline is left, so the image counts as different.
 */
#include "common/settings/stored_image.h"

#include <cstring>

namespace vexa {

StoredImage::StoredImage() : m_bytes(makeLargeBlock<std::array<std::uint8_t, sizeof(SettingsBlock)>>()) {
    forget();
}

void StoredImage::forget() {
    m_stamp = 0;
    m_history.reset();
    m_baseline = false;
    m_known.assign(settingsLayout().fieldCount(), false);
}

void StoredImage::settle(std::uint64_t stamp, std::optional<platform::StoreHistory> history) {
    m_stamp = stamp;
    m_history = history;
}

void StoredImage::holdBaseline(const std::optional<platform::StoreHistory>& history) {
    m_baseline = true;
    m_undone = history ? std::optional(history->undone) : std::nullopt;
}

// A count missing on either side cannot show a rollback, so the baseline stands; it falls when
// both exist and differ, as with 2 kept and 3 now.
bool StoredImage::hasBaseline(const std::optional<platform::StoreHistory>& history) const {
    return m_baseline && (!history || !m_undone || history->undone == *m_undone);
}

bool StoredImage::differsFromBaseline(std::span<const std::uint8_t> image) const {
    if (!m_baseline) {
        return true;
    }
    for (const StoredKey& key : settingsLayout().keys()) {
        for (const StoredField& field : key.fields) {
            if (field.saved && differs(field, image)) {
                return true;
            }
        }
    }
    return false;
}

std::optional<std::uint64_t> StoredImage::catchUpFrom(const std::optional<platform::StoreHistory>& history) const {
    if (!m_history || !history || !history->catchesUpFrom(*m_history)) {
        return std::nullopt;
    }
    return m_history->generation;
}

void StoredImage::clear(std::size_t offset, std::size_t length) {
    std::memset(m_bytes->data() + offset, 0, length);
}

void StoredImage::read(const StoredField& field, const platform::ReadResult& result) {
    const std::size_t filled = result.status == platform::ReadStatus::Ok ? result.size : 0;
    // An Ok value of 3 bytes in a field of 8 has the last 5 cleared; any other status clears all
    // 8. An Ok size must not exceed the width, or the subtraction wraps.
    clear(field.offset + filled, field.width - filled);
    // A full-width value of another type keeps its bytes but stays unknown, so holds() is false
    // even when they match.
    m_known[field.index] = filled == field.width && result.type == platform::REG_BINARY;
}

void StoredImage::remember(const StoredField& field, std::span<const std::uint8_t> image) {
    std::memcpy(m_bytes->data() + field.offset, image.data() + field.offset, field.width);
    m_known[field.index] = true;
}

bool StoredImage::differs(const StoredField& field, std::span<const std::uint8_t> image) const {
    return std::memcmp(m_bytes->data() + field.offset, image.data() + field.offset, field.width) != 0;
}

} // namespace vexa
