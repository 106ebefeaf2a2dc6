#pragma once

// What the store held when the program last read or wrote it: a fingerprint of each field's bytes as a
// load gives them, and for each field whether the store holds it as a binary value of exactly the field's
// bytes. A save writes only the fields the program changed since, so that it never takes back what the
// other program saved meanwhile; a load after another program's save reads only the values written since,
// and those the program changed. A field the image does not hold (its bytes were never read in, or were
// given back) is neither compared nor written: the store keeps what it has.

#include "common/settings/settings_layout.h"
#include "platform/registry/registry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vexa {

class StoredImage {
public:
    StoredImage();

    // Knows nothing of the store any more.
    void forget();
    // Ends a load or a save: this describes the store while its change stamp stays `stamp`, and when a
    // history is given, the whole image is what a load gives when the store's history stands there.
    void settle(std::uint64_t stamp, std::optional<platform::StoreHistory> history);
    // A save left what the other program wrote meanwhile in the store: this no longer describes it, but a
    // load still catches up from where the history stood, reading those values and this save's alike.
    void stopDescribing() { m_stamp = 0; }
    // The image is what the program last loaded or saved, the baseline its next save compares with. What
    // the connection had rolled back by then is kept: a rollback later may have taken back writes that
    // the baseline counts as done.
    void holdBaseline(const std::optional<platform::StoreHistory>& history);
    bool hasBaseline(const std::optional<platform::StoreHistory>& history) const;
    // Whether some stored field of `image` differs from the baseline, or there is no baseline at all.
    bool differsFromBaseline(std::span<const std::uint8_t> image) const;

    // Whether nothing changed the store since this last described it.
    bool describes(std::uint64_t stamp) const { return m_stamp != 0 && m_stamp == stamp; }
    bool isWhole() const { return m_history.has_value(); }
    // The generation after which a load reads what was written, to bring this image up to the store;
    // nothing when the whole store must be read.
    std::optional<std::uint64_t> catchUpFrom(const std::optional<platform::StoreHistory>& history) const;

    // Takes in a field read into `image`: the value fills its leading bytes and the rest is made zero; a
    // value that is missing, unreadable or longer than the field leaves the whole field zero.
    void read(const StoredField& field, const platform::ReadResult& result, std::span<std::uint8_t> image);
    // A save wrote the field with its bytes in `image`.
    void remember(const StoredField& field, std::span<const std::uint8_t> image);
    // The image gave the field's bytes back; until it reads the field again it holds nothing of it.
    void release(const StoredField& field) { m_held[field.index] = false; }
    bool held(const StoredField& field) const { return m_held[field.index]; }
    bool holds(const StoredField& field, std::span<const std::uint8_t> image) const {
        return m_known[field.index] && !differs(field, image);
    }
    // Whether the image holds the field with other bytes than it last read or wrote.
    bool differs(const StoredField& field, std::span<const std::uint8_t> image) const;

private:
    std::uint64_t m_stamp = 0;                       // 0: describes no store
    std::optional<platform::StoreHistory> m_history; // when the whole image is what a load gives
    std::vector<std::uint64_t> m_fingerprints;       // by field index
    std::vector<bool> m_known;                       // by field index
    std::vector<bool> m_held;                        // by field index
    bool m_baseline = false;
    std::optional<std::uint64_t> m_undone;
};

} // namespace vexa
