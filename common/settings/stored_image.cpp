#include "common/settings/stored_image.h"

#include <cstring>

namespace vexa {

namespace {

constexpr std::uint64_t MULTIPLIER = 0x9E3779B97F4A7C15ULL;
constexpr std::size_t LANES = 8;

// Every step is a bijection of the running value for a given word, and of the word for a given running
// value, so two fields that differ in a single word always differ in their fingerprint; other changes go
// unseen with a chance of about 2^-64.
std::uint64_t step(std::uint64_t running, std::uint64_t word) {
    running = (running ^ word) * MULTIPLIER;
    return running ^ (running >> 29);
}

std::uint64_t wordAt(const std::uint8_t* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// Eight lanes take the words in turn, so that the processor works on eight steps at once: every save and
// every load that catches up fingerprints the whole image. The lanes then go through one more chain of
// steps.
std::uint64_t fingerprint(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t BLOCK = LANES * sizeof(std::uint64_t);
    std::uint64_t lanes[LANES] = {bytes.size(), 1, 2, 3, 4, 5, 6, 7};
    std::size_t at = 0;
    for (; at + BLOCK <= bytes.size(); at += BLOCK) {
        for (std::size_t lane = 0; lane < LANES; ++lane) {
            lanes[lane] = step(lanes[lane], wordAt(bytes.data() + at + lane * sizeof(std::uint64_t)));
        }
    }
    for (; at + sizeof(std::uint64_t) <= bytes.size(); at += sizeof(std::uint64_t)) {
        lanes[0] = step(lanes[0], wordAt(bytes.data() + at));
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, bytes.data() + at, bytes.size() - at);
    std::uint64_t running = step(lanes[0], tail);
    for (std::size_t lane = 1; lane < LANES; ++lane) {
        running = step(running, lanes[lane]);
    }
    running ^= running >> 33;
    running *= 0xFF51AFD7ED558CCDULL;
    return running ^ (running >> 33);
}

std::uint64_t fingerprint(const StoredField& field, std::span<const std::uint8_t> image) {
    return fingerprint(image.subspan(field.offset, field.width));
}

} // namespace

StoredImage::StoredImage() : m_held(settingsLayout().fieldCount(), true) {
    forget();
}

void StoredImage::forget() {
    m_stamp = 0;
    m_history.reset();
    m_baseline = false;
    m_fingerprints.assign(settingsLayout().fieldCount(), 0);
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

void StoredImage::read(const StoredField& field, const platform::ReadResult& result, std::span<std::uint8_t> image) {
    const std::size_t filled = result.status == platform::ReadStatus::Ok ? result.size : 0;
    std::memset(image.data() + field.offset + filled, 0, field.width - filled);
    m_fingerprints[field.index] = fingerprint(field, image);
    m_known[field.index] = filled == field.width && result.type == platform::REG_BINARY;
    m_held[field.index] = true;
}

void StoredImage::remember(const StoredField& field, std::span<const std::uint8_t> image) {
    m_fingerprints[field.index] = fingerprint(field, image);
    m_known[field.index] = true;
    m_held[field.index] = true;
}

bool StoredImage::differs(const StoredField& field, std::span<const std::uint8_t> image) const {
    return m_held[field.index] && fingerprint(field, image) != m_fingerprints[field.index];
}

} // namespace vexa
