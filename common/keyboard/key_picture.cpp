#include "common/keyboard/key_picture.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace vexa {
namespace {

// Keys whose tops differ by less than this stand in one row of the picture; rows are 40 pixels apart.
constexpr int ROW_TOLERANCE = 20;

// A run of equally sized keys: the first slot's left edge, then every `step` pixels.
struct KeyRun {
    // Both ends are included: 1 and 4 describe four keys.
    int firstSlot;
    int lastSlot;
    int left;
    // Kept apart from the width: step 44 with width 43 leaves a gap of one pixel, step 41 with
    // width 42 lets neighbours overlap by one.
    int step;
    int width;
    int top;
    int bottom;
};

constexpr KeyRun single(int slot, int left, int top, int right, int bottom) {
    return {slot, slot, left, 0, right - left, top, bottom};
}

// Slots must lie within 0 to KEY_COUNT - 1, since the index is not checked. A later run replaces
// the box an earlier one gave the same slot.
void fill(KeyBoxes& keys, std::initializer_list<KeyRun> runs) {
    for (const KeyRun& run : runs) {
        for (int slot = run.firstSlot; slot <= run.lastSlot; ++slot) {
            // Slot 14 of the run {13, 15, 726, 44, 43} gets left 726 + 1 * 44 = 770 and right 813.
            const int left = run.left + (slot - run.firstSlot) * run.step;
            keys[static_cast<std::size_t>(slot)] = KeyBox{left, run.top, left + run.width, run.bottom};
        }
    }
}

void clear(KeyBoxes& keys, int firstSlot, int lastSlot) {
    for (int slot = firstSlot; slot <= lastSlot; ++slot) {
        keys[static_cast<std::size_t>(slot)] = KeyBox{};
    }
}

KeyBoxes defaultVariant() {
    KeyBoxes keys{};
    fill(keys, {single(0, 84, 209, 144, 254),     {1, 4, 167, 42, 42, 209, 254},   {5, 8, 363, 42, 42, 209, 254},
                {9, 12, 548, 42, 42, 209, 254},   {13, 15, 726, 44, 43, 209, 254}, {16, 21, 86, 42, 42, 261, 306},
                {22, 30, 336, 42, 42, 261, 306},  {31, 33, 726, 45, 43, 261, 306}, {34, 37, 871, 42, 42, 262, 307},
                single(38, 84, 307, 148, 352),    {39, 46, 148, 42, 42, 307, 352}, {47, 48, 483, 41, 42, 307, 352},
                {49, 50, 566, 42, 42, 307, 352},  {52, 54, 726, 44, 43, 307, 352}, {55, 57, 871, 42, 42, 306, 351},
                single(58, 997, 306, 1039, 392),  single(59, 86, 352, 158, 395),   {60, 64, 158, 42, 42, 352, 395},
                {65, 67, 367, 42, 42, 352, 395},  {68, 70, 492, 42, 42, 352, 395}, {71, 73, 871, 42, 42, 351, 394},
                single(74, 86, 396, 180, 439),    {75, 84, 180, 42, 42, 396, 439}, single(85, 601, 396, 715, 439),
                single(86, 769, 398, 811, 441),   {87, 89, 871, 42, 42, 393, 436}, single(90, 996, 393, 1038, 477),
                {91, 93, 87, 54, 53, 440, 483},   single(94, 250, 440, 497, 483),  {95, 98, 498, 54, 53, 440, 483},
                {99, 101, 726, 44, 43, 440, 483}, single(102, 872, 434, 953, 477), single(103, 954, 434, 996, 477)});
    return keys;
}

KeyBoxes variantOne() {
    KeyBoxes keys = defaultVariant();
    // The row starting at slot 74 has one more key here, so the default's slots from 86 on each
    // move up by one: its slot 86 at 769 becomes slot 87.
    clear(keys, 74, KEY_COUNT - 1);
    fill(keys, {single(74, 86, 396, 136, 439),
                {75, 85, 138, 42, 42, 396, 439},
                single(86, 601, 396, 715, 439),
                single(87, 769, 398, 811, 441),
                {88, 90, 871, 42, 42, 393, 436},
                single(91, 996, 393, 1038, 477),
                {92, 94, 87, 54, 53, 440, 483},
                single(95, 250, 440, 497, 483),
                {96, 99, 498, 54, 53, 440, 483},
                {100, 102, 726, 44, 43, 440, 483},
                single(103, 872, 434, 953, 477),
                single(104, 954, 434, 996, 477)});
    return keys;
}

KeyBoxes variantTwo() {
    KeyBoxes keys = defaultVariant();
    clear(keys, 34, 37);
    // Slot 59 lies between the two cleared ranges and keeps its default box.
    clear(keys, 55, 58);
    clear(keys, 60, KEY_COUNT - 1);
    fill(keys, {{34, 37, 874, 42, 42, 262, 307},
                {55, 57, 874, 42, 42, 306, 351},
                single(58, 1000, 306, 1042, 392),
                {60, 71, 158, 42, 42, 352, 395},
                {72, 74, 874, 42, 42, 351, 394},
                single(75, 86, 396, 180, 439),
                {76, 86, 180, 42, 42, 396, 439},
                single(87, 644, 396, 716, 439),
                single(88, 772, 398, 814, 441),
                {89, 91, 874, 42, 42, 393, 436},
                single(92, 1000, 393, 1042, 477),
                {93, 96, 87, 54, 53, 440, 483},
                single(97, 301, 440, 448, 483),
                {98, 102, 449, 43, 43, 440, 483},
                single(103, 664, 440, 716, 483),
                {104, 106, 726, 44, 43, 442, 485},
                single(107, 874, 436, 955, 479),
                single(108, 957, 436, 999, 479)});
    return keys;
}

} // namespace

KeyBoxes keyBoxes(std::uint32_t language) {
    switch (language) {
    case 1:
        return variantOne();
    case 2:
        return variantTwo();
    default:
        return defaultVariant();
    }
}

PicturePoint enterCorner(std::uint32_t language) {
    // Variant 1 shares the default corner, as its boxes around the Enter key are the default ones
    // too.
    return language == 2 ? PicturePoint{651, 309} : PicturePoint{621, 307};
}

KeyRows keyRows(std::uint32_t language) {
    struct PictureKey {
        int slot;
        int left;
        int top;
    };
    const KeyBoxes boxes = keyBoxes(language);
    std::vector<PictureKey> keys;
    for (int slot = 0; slot < KEY_COUNT; ++slot) {
        const KeyBox& box = boxes[static_cast<std::size_t>(slot)];
        if (slot == ENTER_SLOT) {
            const PicturePoint corner = enterCorner(language);
            keys.push_back({slot, corner.x, corner.y});
        } else if (!box.empty()) {
            keys.push_back({slot, box.left, box.top});
        }
    }
    std::ranges::sort(keys, {}, &PictureKey::top);
    std::vector<std::vector<PictureKey>> rows;
    for (const PictureKey& key : keys) {
        if (rows.empty() || key.top - rows.back().front().top >= ROW_TOLERANCE) {
            rows.emplace_back();
        }
        rows.back().push_back(key);
    }
    KeyRows slots;
    for (auto& row : rows) {
        std::ranges::sort(row, {}, &PictureKey::left);
        slots.emplace_back();
        for (const PictureKey& key : row) {
            slots.back().push_back(key.slot);
        }
    }
    return slots;
}

} // namespace vexa
