/*
 * Runs a settings image through saves and loads against a store in a temporary environment and
 * compares the result byte by byte. The usual path is a seeded random image, a save through one
 * connection, a direct edit or a second program's save, and then a load through a fresh
 * connection, which serves as the reference. Separate connections to the same path play separate
 * programs. Many tests load right after their first save, because a load brings the image into its
 * stored form and only then can whole images be compared. The later tests also watch which
 * profiles' records are resident, so there the order of reading and measuring matters.
 */
#include "common/settings/program_settings.h"
#include "common/settings/settings_layout.h"
#include "platform/registry/registry.h"
#include "tests/support/damaged_store.h"
#include "tests/support/stored_settings.h"
#include "tests/support/temp_environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vexa {
namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::REG_BINARY;

// Key of the header values; the profiles are its subkeys, so deleting a value here and deleting a
// profile key are separate operations.
constexpr const char* SETTINGS = "Software\\Ravezidurir\\Setting";

// Profile 3 gives the SETTINGS path followed by "\Profile3". The number is not padded, unlike the
// slot numbers in button value names.
std::string profileKey(int profile) {
    return std::string(SETTINGS) + "\\Profile" + std::to_string(profile);
}

// Gives a view into the block itself, not a copy, so writes through it change the image and the
// pointer is valid only as long as the block.
std::uint8_t* bytesOf(SettingsBlock& block) {
    return reinterpret_cast<std::uint8_t*>(&block);
}

// The same seed gives the same bytes, so a test can call this again for the expected image instead
// of keeping a copy. The fill also covers the padding, Language, the upper bytes of one-byte
// fields and indexes far out of range, none of which comes back unchanged from a load. The block
// goes on the heap because its button records alone take 10 * 3 * 110 * 1592 bytes, over 5 MB.
std::unique_ptr<SettingsBlock> randomBlock(unsigned seed) {
    auto block = std::make_unique<SettingsBlock>();
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < sizeof(SettingsBlock); ++i) {
        bytesOf(*block)[i] = static_cast<std::uint8_t>(random());
    }
    return block;
}

// Tests call connect() once for each program they play. What they expect of the store they read
// with loadFresh(), so that nothing remembered by the ProgramSettings under test can hide a wrong
// store.
class SettingsStoreTest : public test::TempEnvironment {
protected:
    // Two calls give two independent connections to one store, so a transaction on one is foreign
    // to the other.
    std::unique_ptr<platform::Registry> connect() const {
        return platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser,
                                        platform::Access::ReadWrite);
    }
    // The temporary connection lives until the end of the full expression, long enough for the
    // load, and is closed before the caller looks at the image.
    std::unique_ptr<SettingsBlock> loadFresh() const { return test::loadImage(*connect()); }
};

TEST_F(SettingsStoreTest, EmptyStoreLoadsZeroImageAndLeavesTheLayoutBehind) {
    auto registry = connect();
    ProgramSettings program(*registry);
    SettingsBlock& block = program.image();
    // A non-zero fill makes the zero check below meaningful: a load that skipped fields without a
    // stored value would leave 0xAB in them.
    std::memset(&block, 0xAB, sizeof(SettingsBlock));
    program.LoadSettings();

    EXPECT_TRUE(std::all_of(bytesOf(block), bytesOf(block) + sizeof(SettingsBlock), [](auto b) { return b == 0; }));
    auto settings = registry->openKey(SETTINGS);
    ASSERT_TRUE(settings);
    // The load creates the keys but no values, so the store still tells "not set" from a stored
    // zero.
    EXPECT_TRUE(settings->values().empty());
    std::vector<std::string> expected;
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        expected.push_back("Profile" + std::to_string(profile));
        EXPECT_TRUE(registry->openKey(profileKey(profile))->values().empty());
    }
    // The comparison is ordered: Profile0 to Profile9 must be listed in this sequence, with no
    // other subkey beside them.
    EXPECT_EQ(settings->subkeys(), expected);
}

// What a load gives back of a saved image: the one-byte fields keep their lowest byte only, the padding
// is not stored, Language comes from the store, and the indexes are brought into range.
std::unique_ptr<SettingsBlock> afterRoundTrip(const SettingsBlock& saved, std::uint32_t storedLanguage) {
    auto expected = std::make_unique<SettingsBlock>(saved);
    expected->Language = storedLanguage;
    // A field such as ProfileCurrent = 0x12345607 is stored as the byte 0x07 and loads as 7.
    for (std::uint32_t* field :
         {&expected->ProfileTotle, &expected->ProfileCurrent, &expected->AutoSwitch, &expected->ShowScreen,
          &expected->TrayIcon, &expected->LightOption, &expected->MediaOption, &expected->bCustomSwitch}) {
        *field &= 0xFF;
    }
    expected->Padding = 0;
    for (ProfileRecord& profile : expected->Profiles) {
        for (std::uint32_t* field : {&profile.DeviceMode, &profile.AutoSwitch, &profile.ButtonInfoChanged,
                                     &profile.Keymap, &profile.KeymapChanged}) {
            *field &= 0xFF;
        }
    }
    // Clamping has to follow the masking. Done first, it would see 0x12345607 as out of range and
    // give 0, while a real load sees the stored 7 and keeps it.
    clampIndexes(*expected);
    return expected;
}

TEST_F(SettingsStoreTest, SaveThenLoadGivesBackTheImageExceptWhatIsNotStored) {
    auto registry = connect();
    // A save does not write Language, so it is put into the store directly. Both rounds must load
    // this 2 in place of the random Language in the saved image.
    ASSERT_TRUE(
        registry->openKey(SETTINGS, platform::OpenMode::Create)->writeValue("Language", REG_BINARY, Bytes{2, 0, 0, 0}));
    ProgramSettings settings(*registry);
    // The second round saves over the first one's values with the same ProgramSettings, so
    // replacing stored values is covered as well as creating them.
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        auto saved = randomBlock(seed);
        saved->ProfileCurrent = 0x12345607; // in range once its upper bytes are gone
        saved->Profiles[4].Keymap = 0xFFFFFF01;
        settings.image() = *saved;
        EXPECT_TRUE(settings.SaveSettings().saved);

        auto loaded = loadFresh();
        auto expected = afterRoundTrip(*saved, 2);
        // These two numbers are spelled out because afterRoundTrip() uses the program's own
        // clampIndexes(), so an error there could otherwise appear on both sides of the
        // comparison.
        EXPECT_EQ(loaded->ProfileCurrent, 7u);
        EXPECT_EQ(loaded->Profiles[4].Keymap, 1u);
        EXPECT_EQ(std::memcmp(loaded.get(), expected.get(), sizeof(SettingsBlock)), 0);
    }
}

TEST_F(SettingsStoreTest, SaveWritesExactlyTheLayoutInItsOrder) {
    auto registry = connect();
    ASSERT_TRUE(test::saveImage(*randomBlock(3), *registry).saved);

    struct Expected {
        std::string name;
        std::size_t size;
    };
    // A failed ASSERT inside the lambda leaves just the lambda. That is enough to keep the loop
    // from indexing past the shorter list, and the remaining keys are still checked.
    auto check = [](const platform::RegistryKey& key, const std::vector<Expected>& expected) {
        const auto values = key.values();
        ASSERT_EQ(values.size(), expected.size()) << key.path();
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, expected[i].name);
            EXPECT_EQ(values[i].data.size(), expected[i].size) << values[i].name;
            EXPECT_EQ(values[i].type, REG_BINARY) << values[i].name;
        }
    };
    // Language is absent since a save does not write it. SwitchCode has three bytes, the other
    // header values one.
    check(*registry->openKey(SETTINGS), {{"ProfileTotle", 1},
                                         {"ProfileCurrent", 1},
                                         {"AutoSwitch", 1},
                                         {"ShowScreen", 1},
                                         {"TrayIcon", 1},
                                         {"LightOption", 1},
                                         {"MediaOption", 1},
                                         {"bCustomSwitch", 1},
                                         {"SwitchCode", 3}});
    std::vector<Expected> profile = {{"DeviceMode", 1}, {"AutoSwitch", 1},    {"ButtonInfoChanged", 1},
                                     {"Keymap", 1},     {"KeymapChanged", 1}, {"Name", 520},
                                     {"Exe", 520}};
    // Slot numbers are padded to three digits: slot 7 gets two zeros and becomes "007", slot 109
    // gets none. The order is all slots of layer 0, then layer 1, then layer 2.
    for (int layer = 0; layer < 3; ++layer) {
        for (int slot = 0; slot < 110; ++slot) {
            const std::string digits = std::to_string(slot);
            profile.push_back(
                {"Layer" + std::to_string(layer) + "Button" + std::string(3 - digits.size(), '0') + digits, 1592});
        }
    }
    // 7 fields and 3 * 110 button records make 337 values.
    ASSERT_EQ(profile.size(), 337u);
    // The seven fields take indexes 0 to 6, so slot 7 of layer 0 is at index 14.
    EXPECT_EQ(profile[7 + 7].name, "Layer0Button007");
    for (int p = 0; p < PROFILE_COUNT; ++p) {
        check(*registry->openKey(profileKey(p)), profile);
    }
    EXPECT_EQ(registry->openKey(SETTINGS)->subkeys().size(), 10u);
}

TEST_F(SettingsStoreTest, StoredValuesOfOtherSizesAndTypesLoadByTheirBytes) {
    // 130 letters, each followed by a zero byte, give 260 bytes without a terminating zero,
    // exactly half of the 520-byte field.
    const Bytes name260 = [] {
        Bytes bytes;
        for (int i = 0; i < 130; ++i) {
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>('a' + i % 26), 0});
        }
        return bytes;
    }();
    const Bytes exe = {'g', 0, 'a', 0, 'm', 0, 'e', 0, '.', 0, 'e', 0, 'x', 0, 'e', 0, 0, 0};
    // Stores `stored` under key and name, then expects `expected` at `offset` in the loaded image.
    // Only expected.size() bytes are compared, so a case that means the rest of a field to be zero
    // has to spell those zeros out.
    struct Case {
        const char* description;
        std::string key;
        const char* name;
        std::uint32_t type;
        Bytes stored;
        std::size_t offset;
        Bytes expected;
    };
    const std::size_t profile2 = profileOffset(2);
    // The cases rest on three rules. The stored type is ignored and the bytes are taken as they
    // are; a value shorter than its field fills the leading bytes and leaves zeros behind them; a
    // value longer than its field is dropped whole, not cut, so 1593 bytes for a 1592-byte record
    // load as zeros. The lower-case "layer1button006" also shows that value names match regardless
    // of case.
    const Case cases[] = {
        {"260-byte name fills half the field", profileKey(2), "Name", REG_BINARY, name260,
         profile2 + offsetof(ProfileRecord, Name),
         [&] {
             Bytes field = name260;
             field.resize(520, 0);
             return field;
         }()},
        {"button value one byte too long stays zero", profileKey(0), "Layer1Button005", REG_BINARY, Bytes(1593, 0x5A),
         buttonOffset(0, 1, 5), Bytes(1592, 0)},
        {"short button value fills leading bytes", profileKey(0), "layer1button006", REG_BINARY, Bytes(10, 0x5A),
         buttonOffset(0, 1, 6),
         [] {
             Bytes record(10, 0x5A);
             record.resize(1592, 0);
             return record;
         }()},
        {"text value read by its bytes", profileKey(1), "Exe", platform::REG_SZ, exe,
         profileOffset(1) + offsetof(ProfileRecord, Exe), exe},
        {"four-byte number for a one-byte field stays zero", SETTINGS, "TrayIcon", platform::REG_DWORD,
         Bytes{1, 0, 0, 0}, offsetof(SettingsBlock, TrayIcon), Bytes{0, 0, 0, 0}},
        {"language from the installation", SETTINGS, "Language", platform::REG_DWORD, Bytes{2, 0, 0, 0},
         offsetof(SettingsBlock, Language), Bytes{2, 0, 0, 0}},
        {"active profile out of range becomes 0", SETTINGS, "ProfileCurrent", REG_BINARY, Bytes{10},
         offsetof(SettingsBlock, ProfileCurrent), Bytes{0, 0, 0, 0}},
        {"layer out of range becomes 0", profileKey(3), "Keymap", REG_BINARY, Bytes{3},
         profileOffset(3) + offsetof(ProfileRecord, Keymap), Bytes{0, 0, 0, 0}},
        {"layer in range is kept", profileKey(4), "Keymap", REG_BINARY, Bytes{2},
         profileOffset(4) + offsetof(ProfileRecord, Keymap), Bytes{2, 0, 0, 0}},
        {"short switch code", SETTINGS, "SwitchCode", REG_BINARY, Bytes{1, 2}, offsetof(SettingsBlock, SwitchCode),
         Bytes{1, 2, 0, 0}},
    };
    auto registry = connect();
    for (const Case& c : cases) {
        // The store starts empty, so the keys have to be created before a value can be put into
        // them.
        ASSERT_TRUE(registry->openKey(c.key, platform::OpenMode::Create)->writeValue(c.name, c.type, c.stored));
    }
    ProgramSettings settings(*registry);
    SettingsBlock& block = settings.image();
    // With 0xEE everywhere beforehand, the zeros expected for dropped values and unfilled tails
    // can only come from the load.
    std::memset(&block, 0xEE, sizeof(SettingsBlock));
    settings.LoadSettings();
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(bytesOf(block) + c.offset, bytesOf(block) + c.offset + c.expected.size()), c.expected)
            << c.description;
    }
}

TEST_F(SettingsStoreTest, StoreThatCannotBeWrittenLosesNothingSilently) {
    auto block = randomBlock(6);
    ASSERT_TRUE(test::saveImage(*block, *connect()).saved);
    auto readOnly =
        platform::Registry::open(platform::userRegistryPath(), platform::Root::CurrentUser, platform::Access::ReadOnly);
    ProgramSettings changed(*readOnly);
    // The image differs from the stored one and was not loaded from it, so there is certainly
    // something to save and the failure cannot pass as a save with nothing to do.
    changed.image() = *randomBlock(7);
    const SaveResult result = changed.SaveSettings();
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.reason, "the settings store cannot be written");
    EXPECT_EQ(result.problem, platform::StoreProblem::ReadOnly);
    EXPECT_TRUE(changed.changedSinceLastSave()) << "what was not saved is still to be saved";
    // The store must still hold the first image. Language is 0 because no value was ever stored
    // for it.
    EXPECT_EQ(std::memcmp(loadFresh().get(), afterRoundTrip(*block, 0).get(), sizeof(SettingsBlock)), 0);

    // Opening a path without a store for reading still gives a registry to load from; it behaves
    // like an empty store and yields a zero image.
    auto absent = platform::Registry::open(root() / "absent" / "registry.sqlite3", platform::Root::CurrentUser,
                                           platform::Access::ReadOnly);
    ProgramSettings fromAbsent(*absent);
    fromAbsent.image() = *randomBlock(7);
    fromAbsent.LoadSettings();
    EXPECT_TRUE(std::all_of(bytesOf(fromAbsent.image()), bytesOf(fromAbsent.image()) + sizeof(SettingsBlock),
                            [](auto b) { return b == 0; }));
}

// Another connection holds the write lock: a save that may wait only briefly fails as locked, keeps
// what it did not save, and saves it once the lock is free.
TEST_F(SettingsStoreTest, ASaveOfALockedStoreSaysItIsLockedAndCanBeTriedAgain) {
    auto own = connect();
    ProgramSettings settings(*own);
    settings.LoadSettings();
    // Keeps the failing save short: it gives up after about 20 ms instead of waiting for a lock
    // that this same thread holds and could not release meanwhile.
    settings.setLockWait(std::chrono::milliseconds(20));
    settings.image().ProfileCurrent = 6;
    {
        auto other = connect();
        // The lock lasts until the end of this block. As the transaction is declared after its
        // connection it is destroyed first, and since it is not committed it leaves the store as
        // it was.
        platform::Registry::Transaction lock = other->beginWrite();
        ASSERT_TRUE(lock.active());
        const SaveResult result = settings.SaveSettings();
        EXPECT_FALSE(result.saved);
        EXPECT_EQ(result.problem, platform::StoreProblem::Locked);
        EXPECT_TRUE(settings.changedSinceLastSave());
    }
    // The image is not touched again in between, so this save can only succeed with the 6 if the
    // failed one kept it as unsaved.
    const SaveResult again = settings.SaveSettings();
    EXPECT_TRUE(again.saved);
    EXPECT_EQ(again.problem, platform::StoreProblem::None);
    EXPECT_EQ(loadFresh()->ProfileCurrent, 6u);
}

// The file system is full (here: a file may not grow past 64 KiB): the save says so, and the next one
// after room was made saves everything.
TEST_F(SettingsStoreTest, ASaveOnAFullFileSystemSaysTheDiskIsFull) {
    auto own = connect();
    ProgramSettings settings(*own);
    // Loading first puts the empty layout in place while files may still grow, so the limit below
    // hits the save of the image and not the creation of the store.
    settings.LoadSettings();
    settings.image() = *randomBlock(11);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the store can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    // Only the soft limit is lowered; the hard limit stays, which lets an unprivileged process
    // raise it again afterwards. An image of over 5 MB cannot fit into 65536 bytes.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The limit applies to the whole process, so the result is just kept here and examined after
    // the limit and the signal handler are restored.
    const SaveResult full = settings.SaveSettings();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(full.saved);
    EXPECT_EQ(full.problem, platform::StoreProblem::Full) << full.reason;
    EXPECT_TRUE(settings.SaveSettings().saved);
    // The same seed rebuilds the image that was to be saved, and the zero stands for the Language
    // that is not in the store.
    EXPECT_EQ(std::memcmp(loadFresh().get(), afterRoundTrip(*randomBlock(11), 0).get(), sizeof(SettingsBlock)), 0);
}

// "Changed since the last save" follows the stored bytes: the upper bytes of the one-byte fields and Language
// are never stored, so changing them changes nothing to save.
TEST_F(SettingsStoreTest, ChangedSinceTheLastSaveMeansAStoredFieldDiffersFromTheLastLoadOrSave) {
    auto registry = connect();
    ProgramSettings settings(*registry);
    EXPECT_TRUE(settings.changedSinceLastSave()) << "neither loaded nor saved yet";
    settings.image() = *randomBlock(11);
    clampIndexes(settings.image()); // a load would bring them into range, which changes them
    ASSERT_TRUE(settings.SaveSettings().saved);
    EXPECT_FALSE(settings.changedSinceLastSave());

    const struct {
        const char* name;
        std::function<void(SettingsBlock&)> change;
        bool changed;
    } cases[] = {
        {"a button record", [](SettingsBlock& block) { block.Profiles[9].Buttons[2][109].ShowNotice ^= 1; }, true},
        {"the active profile", [](SettingsBlock& block) { block.ProfileCurrent ^= 1; }, true},
        {"the upper bytes of a one-byte field", [](SettingsBlock& block) { block.TrayIcon ^= 0x100; }, false},
        {"Language", [](SettingsBlock& block) { block.Language ^= 1; }, false},
        {"the padding", [](SettingsBlock& block) { block.Padding ^= 1; }, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The load gives each case a clean start and also takes back what the previous one changed
        // without its being stored, such as the 0x100 bit in TrayIcon.
        settings.LoadSettings();
        EXPECT_FALSE(settings.changedSinceLastSave()) << "after a load";
        testCase.change(settings.image());
        EXPECT_EQ(settings.changedSinceLastSave(), testCase.changed);
        // A save must also succeed when there is nothing to write, as in the last three cases.
        ASSERT_TRUE(settings.SaveSettings().saved);
        EXPECT_FALSE(settings.changedSinceLastSave()) << "after a save";
    }
}

TEST_F(SettingsStoreTest, CurrentProfileAndLayerStayInRange) {
    auto registry = connect();
    ProgramSettings settings(*registry);
    const struct {
        std::uint32_t profileCurrent;
        std::uint32_t keymap;
        int profile;
        // The image is set directly, without a load that would clamp it, so the accessors
        // themselves have to cope with bad indexes. Profile 10 counts as 0 and layer 3 as 0, each
        // independently: {3, 3} keeps profile 3 and resets just the layer. 0xFFFFFFFF must give 0
        // and not turn into -1.
        int layer;
    } cases[] = {{0, 0, 0, 0}, {9, 2, 9, 2}, {4, 1, 4, 1}, {10, 2, 0, 2}, {3, 3, 3, 0}, {0xFFFFFFFF, 0xFFFFFFFF, 0, 0}};
    for (const auto& testCase : cases) {
        settings.image().ProfileCurrent = testCase.profileCurrent;
        // activeProfile() has to fall back to the same profile as currentProfile(). For {10, 2}
        // the layer goes into profile 0, where currentLayer() then finds the 2.
        activeProfile(settings.image()).Keymap = testCase.keymap;
        EXPECT_EQ(settings.currentProfile(), testCase.profile) << testCase.profileCurrent;
        EXPECT_EQ(settings.currentLayer(), testCase.layer) << testCase.keymap;
    }
}

TEST_F(SettingsStoreTest, SaveOfOneChangedKeyLeavesTheSameStoreAsAFullWrite) {
    auto registry = connect();
    ProgramSettings workbench(*registry);
    workbench.image() = *randomBlock(4);
    workbench.SaveSettings();
    // Brings the random image into its stored form, with upper bytes, padding and Language gone.
    // Without it the whole-image comparison at the end would fail on bytes that are not stored.
    workbench.LoadSettings();

    // Four different bytes, so a lost, repeated or swapped byte of the field would show.
    workbench.image().Profiles[1].Buttons[0][0].TargetLayer = 0x01020304;
    workbench.SaveSettings();
    const auto loaded = loadFresh();
    EXPECT_EQ(std::memcmp(loaded.get(), &workbench.image(), sizeof(SettingsBlock)), 0);
}

// Two programs load the same store and change their images; the other program saves first. A save
// writes only what its own program changed since its load, so neither takes back what the other saved.
TEST_F(SettingsStoreTest, ASaveWritesOnlyWhatItsProgramChangedSinceItsLoad) {
    using Change = std::function<void(SettingsBlock&)>;
    const Change nothing = [](SettingsBlock&) {};
    const Change keyToZ = [](SettingsBlock& block) { block.Profiles[0].Buttons[0][0].Events[0].Key = 'Z'; };
    const Change keyToY = [](SettingsBlock& block) { block.Profiles[0].Buttons[0][0].Events[0].Key = 'Y'; };
    const Change toProfile3 = [](SettingsBlock& block) {
        block.ProfileCurrent = 3;
        block.Profiles[3].Keymap = 2;
    };
    // The changes are functions rather than images so that the same one can be applied to a
    // program's image and to the expected image.
    const struct {
        const char* name;
        Change other;
        Change own;
        Change expected;
    } cases[] = {
        {"own change only", nothing, toProfile3, toProfile3},
        {"the other's change only", keyToZ, nothing, keyToZ},
        {"both, on different fields", keyToZ, toProfile3,
         [&](SettingsBlock& block) {
             keyToZ(block);
             toProfile3(block);
         }},
        {"both, on the same field: the later save wins it", keyToZ, keyToY, keyToY},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The case name serves as a directory name, which gives each case its own store; names
        // must therefore be unique and contain no slash.
        const std::filesystem::path file = root() / testCase.name / "registry.sqlite3";
        auto otherStore = platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadWrite);
        auto ownStore = platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadWrite);
        ProgramSettings other(*otherStore);
        ProgramSettings own(*ownStore);
        other.image() = *randomBlock(10);
        other.SaveSettings();
        other.LoadSettings();
        own.LoadSettings();
        // Taken once both programs have loaded, this is the common starting point to which the
        // expected change is applied below.
        auto expected = std::make_unique<SettingsBlock>(own.image());

        testCase.other(other.image());
        other.SaveSettings();
        testCase.own(own.image());
        // By now this program's image is out of date where the other one saved. Writing it whole
        // would put the old key back over 'Z' in the cases where only the other program changed
        // it.
        own.SaveSettings();

        testCase.expected(*expected);
        const auto stored =
            test::loadImage(*platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadOnly));
        EXPECT_EQ(std::memcmp(stored.get(), expected.get(), sizeof(SettingsBlock)), 0);
        // The next load of the program that saved last catches up with the other's save as well.
        own.LoadSettings();
        EXPECT_EQ(std::memcmp(&own.image(), expected.get(), sizeof(SettingsBlock)), 0);
    }
}

// The other program saved a profile switch and said so: taken as stored, going back to the profile and
// layer this program had loaded is a change its save writes, and taking it alone changes nothing.
TEST_F(SettingsStoreTest, ASwitchTheOtherProgramSavedCountsAsStored) {
    auto otherStore = connect();
    auto ownStore = connect();
    ProgramSettings other(*otherStore);
    ProgramSettings own(*ownStore);
    // Both programs load an empty store, so profile 0 and layer 0 are what this program takes as
    // stored until it is told otherwise.
    own.LoadSettings();
    other.LoadSettings();
    other.image().ProfileCurrent = 4;
    other.image().Profiles[4].Keymap = 2;
    ASSERT_TRUE(other.SaveSettings().saved);

    own.image().ProfileCurrent = 4;
    own.image().Profiles[4].Keymap = 2;
    // The image is given the switched values first, since the call itself is passed none.
    own.takeSavedSwitch(true, true);
    EXPECT_FALSE(own.changedSinceLastSave());
    own.image().ProfileCurrent = 0;
    // Measured against the values first loaded, 0 would look unchanged; the save would then skip
    // it and leave the other program's 4 in the store.
    EXPECT_TRUE(own.changedSinceLastSave());
    own.image().ProfileCurrent = 4;
    // With the profile back at 4, the layer is the one remaining difference, so this checks that
    // it is tracked separately from the active profile.
    own.image().Profiles[4].Keymap = 0;
    EXPECT_TRUE(own.changedSinceLastSave());
    own.image().ProfileCurrent = 0;
    ASSERT_TRUE(own.SaveSettings().saved);
    const auto stored = loadFresh();
    EXPECT_EQ(stored->ProfileCurrent, 0u);
    EXPECT_EQ(stored->Profiles[4].Keymap, 0u);
}

// Changes made through the same connection outside the settings store are no changes of the image: a
// save keeps them, as it keeps another program's, and writes what the image changed beside them.
TEST_F(SettingsStoreTest, ChangesOnTheSameConnectionAreNotMistakenForStoredBytes) {
    auto registry = connect();
    ProgramSettings settings(*registry);
    SettingsBlock& image = settings.image();
    image = *randomBlock(8);
    settings.SaveSettings();
    settings.LoadSettings();

    // Each change bypasses ProgramSettings but uses its connection, so the settings cannot rely on
    // "same connection" meaning "my own save".
    const std::function<bool()> changes[] = {
        [&] { return registry->openKey(profileKey(2))->writeValue("Name", REG_BINARY, Bytes(520, 0x11)); },
        [&] { return registry->openKey(SETTINGS)->deleteValue("TrayIcon"); },
        [&] { return registry->deleteKey(profileKey(7)); },
    };
    for (const auto& change : changes) {
        ASSERT_TRUE(change());
        auto expected = loadFresh();
        // The image has not changed since its load, so this save must not write back the old Name,
        // the deleted TrayIcon or the deleted profile, all of which the image still holds.
        settings.SaveSettings();
        EXPECT_EQ(std::memcmp(loadFresh().get(), expected.get(), sizeof(SettingsBlock)), 0);
        // The next layer, wrapping round, is in range and differs from the current one, so there
        // is something to save: 0, 1, 2 become 1, 2, 0. After the last change profile 7 no longer
        // exists, and this save has to bring it back with Keymap alone, the rest loading as zero.
        const std::uint32_t layer = (image.Profiles[7].Keymap + 1) % LAYER_COUNT;
        image.Profiles[7].Keymap = layer;
        expected->Profiles[7].Keymap = layer;
        settings.SaveSettings();
        EXPECT_EQ(std::memcmp(loadFresh().get(), expected.get(), sizeof(SettingsBlock)), 0);
        // Takes the outside change into the image, so that the next round again starts with image
        // and store equal.
        settings.LoadSettings();
    }

    // A save inside a transaction that is then rolled back has stored nothing.
    const auto saved = std::make_unique<SettingsBlock>(image);
    image.Profiles[5].Buttons[1][3].FunctionCode ^= 0xFF;
    {
        // Leaving the block without a commit rolls back the save made inside it.
        auto transaction = registry->beginWrite();
        settings.SaveSettings();
    }
    EXPECT_EQ(std::memcmp(loadFresh().get(), saved.get(), sizeof(SettingsBlock)), 0);
    // The save inside the transaction went through as a call, but its bytes are gone. They must
    // count as unsaved again, or this save would skip them and the FunctionCode change would be
    // lost.
    settings.SaveSettings();
    EXPECT_EQ(std::memcmp(loadFresh().get(), &image, sizeof(SettingsBlock)), 0);

    // Three more programs save the same image in turn, each from what it saved itself before.
    std::unique_ptr<platform::Registry> stores[] = {connect(), connect(), connect()};
    std::vector<std::unique_ptr<ProgramSettings>> others;
    for (auto& store : stores) {
        others.push_back(std::make_unique<ProgramSettings>(*store));
    }
    for (int round = 0; round < 2; ++round) {
        for (std::size_t i = 0; i < others.size(); ++i) {
            // Each program changes the layer of its own profile, to 1 and then to 2, while the
            // image gathers the changes of all three. A program in the second round therefore has
            // to write what the others changed since its own last save, too.
            image.Profiles[i].Keymap = static_cast<std::uint32_t>(round + 1);
            others[i]->image() = image;
            others[i]->SaveSettings();
            EXPECT_EQ(std::memcmp(loadFresh().get(), &image, sizeof(SettingsBlock)), 0) << round << i;
        }
    }
}

TEST_F(SettingsStoreTest, LoadAfterChangesGivesWhatALoadOfTheWholeStoreGives) {
    auto lookoutStore = connect();
    auto workbenchStore = connect();
    ProgramSettings workbench(*workbenchStore);
    SettingsBlock& edited = workbench.image();
    edited = *randomBlock(9);
    workbench.SaveSettings();
    ProgramSettings lookout(*lookoutStore);
    SettingsBlock& image = lookout.image();
    lookout.LoadSettings();

    // Opens the key through the other program's connection, so these edits reach the store without
    // any settings object taking note of them.
    auto profile = [&](int index) { return workbenchStore->openKey(profileKey(index)); };
    // The changes run in order against one store and are not undone, so each load starts from what
    // the earlier ones left; profile 7, for one, stays deleted.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a save of two changed records",
         [&] {
             edited.Profiles[2].Buttons[1][7].FunctionCode ^= 0xFF;
             edited.Profiles[8].Buttons[0][0].Events[3].Value ^= 0xFF;
             workbench.SaveSettings();
         }},
        {"a shorter value",
         [&] {
             profile(3)->writeValue("Name", REG_BINARY, Bytes{'a', 0});
         }},
        {"a value of another type",
         [&] { profile(4)->writeValue("Layer1Button002", platform::REG_SZ, Bytes(1592, 1)); }},
        {"a value longer than its field",
         [&] { profile(5)->writeValue("layer0button010", REG_BINARY, Bytes(1593, 2)); }},
        {"a value outside the layout", [&] { profile(6)->writeValue("Extra", REG_BINARY, Bytes{1}); }},
        {"a deleted value", [&] { workbenchStore->openKey(SETTINGS)->deleteValue("TrayIcon"); }},
        {"a deleted profile", [&] { workbenchStore->deleteKey(profileKey(7)); }},
        {"its own save, rolled back, then another save of the same generation",
         [&] {
             {
                 auto transaction = lookoutStore->beginWrite();
                 // After the rollback the image and what the program last saved both hold a
                 // FunctionCode that the store does not. The foreign write that follows gets the
                 // same generation, so a load that went by the generation alone would take this
                 // image for current.
                 image.Profiles[1].Buttons[0][1].FunctionCode ^= 0xFF;
                 lookout.SaveSettings();
             }
             profile(1)->writeValue("Keymap", REG_BINARY, Bytes{1});
         }},
        {"its own load inside a write that was rolled back",
         [&] {
             {
                 auto transaction = lookoutStore->beginWrite();
                 lookoutStore->openKey(profileKey(0))->writeValue("Layer2Button100", REG_BINARY, Bytes(1592, 3));
                 // This load sees 1592 bytes of 3 that are never committed. The next load has to
                 // remove them, although the later foreign write touches just Keymap.
                 lookout.LoadSettings();
             }
             profile(0)->writeValue("Keymap", REG_BINARY, Bytes{2});
         }},
        {"its own load inside a write that then goes on",
         [&] {
             auto transaction = lookoutStore->beginWrite();
             lookoutStore->openKey(profileKey(9))->writeValue("Keymap", REG_BINARY, Bytes{1});
             // The load happens halfway through a write. The record written and the value deleted
             // after it belong to the same transaction and must still be noticed by the next load.
             lookout.LoadSettings();
             lookoutStore->openKey(profileKey(9))->writeValue("Layer0Button000", REG_BINARY, Bytes(1592, 4));
             lookoutStore->openKey(SETTINGS)->deleteValue("ShowScreen");
             transaction.commit();
         }},
    };
    for (const auto& [description, change] : changes) {
        change();
        lookout.LoadSettings();
        // loadFresh() has no earlier state to build on and thus reads the whole store, which makes
        // it the measure for a load that may read just the differences.
        EXPECT_EQ(std::memcmp(&image, loadFresh().get(), sizeof(SettingsBlock)), 0) << description;
    }
}

// A load that catches up with the other program's save replaces what this program changed and did not
// save as well, although the store did not change it: stored fields, the field that is only read, and
// the bytes no value fills.
TEST_F(SettingsStoreTest, ALoadAfterTheOthersSaveTakesBackWhatTheProgramChangedWithoutSaving) {
    auto lookoutStore = connect();
    auto workbenchStore = connect();
    ProgramSettings workbench(*workbenchStore);
    workbench.image() = *randomBlock(11);
    workbench.SaveSettings();
    ProgramSettings lookout(*lookoutStore);
    SettingsBlock& image = lookout.image();
    lookout.LoadSettings();

    workbench.image().Profiles[4].Buttons[2][9].FunctionCode ^= 0xFF;
    workbench.SaveSettings();
    // A record that the other program did not change, so the changes in the store alone do not
    // lead the load to it.
    image.Profiles[3].Buttons[2][5].FunctionCode ^= 0xFF;
    // The same record that the other program saved, but another field. A record is one stored
    // value, so it comes back whole.
    image.Profiles[4].Buttons[2][9].Events[0].Value ^= 0xFF;
    image.Language ^= 0xFF;
    // Most of one profile, which a load reads in one pass rather than value by value.
    for (ButtonRecord& button : image.Profiles[6].Buttons[1]) {
        button.RepeatCount ^= 0xFF;
    }
    // A gap is a stretch of the image that no stored value fills, given by offset and length; its
    // last byte is at gap + length - 1.
    const auto [gap, length] = settingsLayout().gaps().front();
    bytesOf(image)[gap + length - 1] ^= 0xFF;
    lookout.LoadSettings();

    EXPECT_EQ(std::memcmp(&image, loadFresh().get(), sizeof(SettingsBlock)), 0);
}

// The image as a program that holds the active profile's records only has it: the others' are zero.
std::unique_ptr<SettingsBlock> activeProfileOnly(const SettingsBlock& whole) {
    auto image = std::make_unique<SettingsBlock>(whole);
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        if (profile != activeProfileIndex(whole)) {
            // The result is for comparing contents only. Copying and clearing touch the other
            // profiles' pages, so this image says nothing about memory use.
            std::memset(&image->Profiles[profile].Buttons, 0, sizeof image->Profiles[profile].Buttons);
        }
    }
    return image;
}

// Whether `image` holds what `expected` does but for the records of the profiles other than `active`, of
// which it reads nothing: a page only read would count as in memory.
bool sameButOthersRecords(const SettingsBlock& image, const SettingsBlock& expected, int active) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&image);
    const auto* wanted = reinterpret_cast<const std::uint8_t*>(&expected);
    // Start of the stretch not yet compared. With profile 2 active, stretches end at the records
    // of profiles 0, 1 and 3; profile 2's records lie inside the one that ends at profile 3 and so
    // are compared with it.
    std::size_t from = 0;
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        if (profile != active) {
            const std::size_t records = profileOffset(profile) + offsetof(ProfileRecord, Buttons);
            if (std::memcmp(bytes + from, wanted + from, records - from) != 0) {
                return false;
            }
            from = records + sizeof expected.Profiles[profile].Buttons;
        }
    }
    // The rest after the last skipped records. If nothing is left the length is 0, which memcmp
    // reports as equal.
    return std::memcmp(bytes + from, wanted + from, sizeof(SettingsBlock) - from) == 0;
}

// The profiles other than `active` whose records take memory: any page wholly inside them is resident.
std::vector<int> profilesInMemory(const SettingsBlock& image, int active) {
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<int> resident;
    for (int profile = 0; profile < PROFILE_COUNT; ++profile) {
        const auto begin = reinterpret_cast<std::uintptr_t>(&image.Profiles[profile].Buttons);
        // Rounds the start up and the end down, leaving out edge pages shared with neighbouring
        // fields that may rightly be in memory. With 4096-byte pages and records from 10000 to
        // 535360, the range is 12288 to 532480, which is 127 pages.
        const std::uintptr_t first = (begin + page - 1) / page * page;
        const std::uintptr_t last = (begin + sizeof image.Profiles[profile].Buttons) / page * page;
        std::vector<unsigned char> pages((last - first) / page);
        // mincore needs a page-aligned start and fills one byte per page, whose lowest bit says
        // whether the page is resident. It does not touch the pages it asks about.
        EXPECT_EQ(mincore(reinterpret_cast<void*>(first), last - first, pages.data()), 0);
        if (profile != active && std::any_of(pages.begin(), pages.end(), [](unsigned char in) { return in & 1; })) {
            resident.push_back(profile);
        }
    }
    return resident;
}

// A program that executes the active profile only holds that profile's records: the others take no
// memory, a profile that becomes active is read in with what the other program saved in it meanwhile,
// and a save leaves the records it does not hold as the store has them.
TEST_F(SettingsStoreTest, AnImageOfTheActiveProfileReadsItsRecordsWhenItBecomesActiveAndLeavesTheOthersStored) {
    using Activate =
        std::function<void(ProgramSettings & other, platform::Registry & otherStore, ProgramSettings & own)>;
    const Activate othersSwitch = [](ProgramSettings& other, platform::Registry&, ProgramSettings&) {
        other.image().ProfileCurrent = 6;
        other.SaveSettings();
    };
    const struct {
        const char* name;
        Activate activate;
    } cases[] = {
        {"the program switches",
         [](ProgramSettings&, platform::Registry&, ProgramSettings& own) {
             own.image().ProfileCurrent = 6;
             // Setting the index alone leaves profile 6's records out of the image; this call
             // reads them in and lets go of those of profile 2.
             own.holdActiveProfile();
         }},
        {"it loads the other program's switch",
         [&](ProgramSettings& other, platform::Registry& otherStore, ProgramSettings& own) {
             othersSwitch(other, otherStore, own);
             own.LoadSettings();
         }},
        {"it loads the other program's switch after a removal, whole",
         [&](ProgramSettings& other, platform::Registry& otherStore, ProgramSettings& own) {
             othersSwitch(other, otherStore, own);
             auto key = otherStore.openKey(profileKey(0));
             // Writing and deleting the same value leaves the contents as they were but puts a
             // removal into the store's history, so the load takes the whole-store path instead of
             // following single changes.
             ASSERT_TRUE(key->writeValue("Extra", REG_BINARY, Bytes{1}));
             ASSERT_TRUE(key->deleteValue("Extra"));
             own.LoadSettings();
         }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::filesystem::path file = root() / testCase.name / "registry.sqlite3";
        auto otherStore = platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadWrite);
        auto ownStore = platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadWrite);
        ProgramSettings other(*otherStore);
        ProgramSettings own(*ownStore, HeldRecords::ActiveProfile);
        other.image() = *randomBlock(20);
        other.image().ProfileCurrent = 2;
        other.SaveSettings();
        other.LoadSettings();
        own.LoadSettings();
        // Memory is measured before contents are compared, because reading a page can make it
        // resident.
        EXPECT_THAT(profilesInMemory(own.image(), 2), ::testing::IsEmpty());
        EXPECT_TRUE(sameButOthersRecords(own.image(), other.image(), 2));

        // The change is in a profile the second program does not hold yet. It must be present once
        // profile 6 becomes active, which shows that the records come from the store at that
        // moment.
        other.image().Profiles[6].Buttons[1][5].FunctionCode ^= 0xFF;
        other.SaveSettings();
        testCase.activate(other, *otherStore, own);
        SettingsBlock& expected = other.image();
        // When the program switches by itself, the other image still says profile 2; setting it
        // here gives all cases the same expectation.
        expected.ProfileCurrent = 6;
        EXPECT_THAT(profilesInMemory(own.image(), 6), ::testing::IsEmpty());
        EXPECT_TRUE(sameButOthersRecords(own.image(), expected, 6));

        own.image().Profiles[6].Keymap = 1;
        // The image has zeros for nine profiles' records. The save must treat them as not held and
        // not as changes, or it would erase those records in the store.
        ASSERT_TRUE(own.SaveSettings().saved);
        expected.Profiles[6].Keymap = 1;
        const auto stored =
            test::loadImage(*platform::Registry::open(file, platform::Root::CurrentUser, platform::Access::ReadOnly));
        EXPECT_EQ(std::memcmp(stored.get(), &expected, sizeof(SettingsBlock)), 0);
        // This comes last because it reads the whole image, after which residency would no longer
        // mean anything.
        EXPECT_EQ(std::memcmp(&own.image(), activeProfileOnly(expected).get(), sizeof(SettingsBlock)), 0);
    }
}

// A save that finds the file damaged saves the whole image into a fresh store, also from an image that
// holds the active profile's records only: the other profiles' come from what the damaged file still gives.
TEST_F(SettingsStoreTest, AnImageOfTheActiveProfileSavedIntoAFreshStoreTakesTheOtherProfilesAlong) {
    auto otherStore = connect();
    auto ownStore = connect();
    ProgramSettings other(*otherStore);
    other.image() = *randomBlock(21);
    other.image().ProfileCurrent = 0;
    other.SaveSettings();
    other.LoadSettings();
    ProgramSettings own(*ownStore, HeldRecords::ActiveProfile);
    // From here on this program holds the records of profile 0 alone, so the other nine profiles
    // can reach the fresh store only by way of the damaged file.
    own.LoadSettings();
    // Only the page of the header's values is garbage, which the save writes into.
    const std::optional<std::uintmax_t> header = test::storePageHolding(platform::userRegistryPath(), "bCustomSwitch");
    ASSERT_TRUE(header);
    // A failed ASSERT inside the helper would just leave the helper; the wrapper ends the test as
    // well, so it does not go on with an undamaged file.
    ASSERT_NO_FATAL_FAILURE(test::damageStore(platform::userRegistryPath(), *header, test::STORE_PAGE));

    // Gives the save something to write into the damaged page, which is how it comes upon the
    // damage.
    own.image().TrayIcon ^= 1;
    const SaveResult result = own.SaveSettings();
    ASSERT_TRUE(result.saved) << result.reason;
    ASSERT_TRUE(result.keptAs);
    SettingsBlock& expected = other.image();
    expected.TrayIcon ^= 1;
    EXPECT_EQ(std::memcmp(loadFresh().get(), &expected, sizeof(SettingsBlock)), 0);
    // Carrying the other profiles over must not leave them in this image. The comparison above
    // reads a fresh load and not this image, so it does not disturb the measurement.
    EXPECT_THAT(profilesInMemory(own.image(), 0), ::testing::IsEmpty());
}

} // namespace
} // namespace vexa
