// libFuzzer target: profile import on arbitrary bytes of any length. The first three bytes give the
// length of the imported file (up to beyond a whole profile), which is the rest of the input repeated;
// so short inputs also reach long and whole files. After the import the profile's texts must end
// within their fields, its layer must be in range and the bytes past the file must be as before.

#include "common/settings/profile_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

constexpr std::uint8_t UNTOUCHED = 0x5A;
constexpr std::size_t MOST_BYTES = vexa::PROFILE_FILE_SIZE + 4096;

// The imported file: the input past its first three bytes, repeated to the length they give.
std::span<const std::uint8_t> fileOf(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return {data, size};
    }
    static std::vector<std::uint8_t> file(MOST_BYTES);
    const std::size_t length =
        (std::size_t{data[0]} | std::size_t{data[1]} << 8 | std::size_t{data[2]} << 16) % MOST_BYTES;
    const std::size_t patternSize = size - 3;
    if (patternSize == 0) {
        std::memset(file.data(), 0, length);
        return {file.data(), length};
    }
    std::size_t filled = std::min(patternSize, length);
    std::memcpy(file.data(), data + 3, filled);
    while (filled < length) {
        const std::size_t copied = std::min(filled, length - filled);
        std::memcpy(file.data() + filled, file.data(), copied);
        filled += copied;
    }
    return {file.data(), length};
}

bool endsInZero(const char16_t (&field)[vexa::TEXT_FIELD_UNITS]) {
    return vexa::fieldText(field).size() < vexa::TEXT_FIELD_UNITS;
}

// Whether the profile's bytes in [from, to) past the file are still untouched.
bool untouched(const std::uint8_t* profile, std::size_t from, std::size_t to, std::size_t fileSize) {
    static const std::vector<std::uint8_t> fill(vexa::PROFILE_FILE_SIZE, UNTOUCHED);
    from = from > fileSize ? from : fileSize;
    return from >= to || std::memcmp(profile + from, fill.data(), to - from) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vexa::ProfileRecord;
    static auto profile = std::make_unique<ProfileRecord>();
    std::memset(profile.get(), UNTOUCHED, sizeof(ProfileRecord));
    const std::span<const std::uint8_t> file = fileOf(data, size);
    vexa::takeProfileBytes(*profile, file);

    if (!endsInZero(profile->Name) || !endsInZero(profile->Exe) || profile->Keymap >= vexa::LAYER_COUNT) {
        __builtin_trap();
    }
    // Past the file, import may change only the two text terminators and the layer it brings into range.
    constexpr std::size_t lastUnit = 2 * (vexa::TEXT_FIELD_UNITS - 1);
    constexpr std::size_t nameEnd = offsetof(ProfileRecord, Name) + lastUnit;
    constexpr std::size_t exeEnd = offsetof(ProfileRecord, Exe) + lastUnit;
    constexpr std::size_t keymap = offsetof(ProfileRecord, Keymap);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(profile.get());
    const std::size_t n = file.size();
    if (!untouched(bytes, 0, nameEnd, n) || !untouched(bytes, nameEnd + 2, exeEnd, n) ||
        !untouched(bytes, exeEnd + 2, keymap, n) || !untouched(bytes, keymap + 4, vexa::PROFILE_FILE_SIZE, n)) {
        __builtin_trap();
    }
    return 0;
}
