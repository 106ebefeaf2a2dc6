#include "common/settings/profile_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vexa {
namespace {

namespace fs = std::filesystem;

// Copies the record's memory as it stands, so a comparison covers the whole image and not just
// chosen fields.
std::vector<std::uint8_t> bytesOf(const ProfileRecord& profile) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(&profile);
    return {begin, begin + PROFILE_FILE_SIZE};
}

// A profile whose every byte differs from its neighbours', text fields with their zero in place.
std::unique_ptr<ProfileRecord> patternedProfile(std::uint8_t seed) {
    // Kept on the heap because a record takes over half a megabyte, which is a lot for a stack
    // frame.
    auto profile = std::make_unique<ProfileRecord>();
    auto* bytes = reinterpret_cast<std::uint8_t*>(profile.get());
    for (std::size_t i = 0; i < PROFILE_FILE_SIZE; ++i) {
        // Each byte is 31 more than the one before, modulo 256: seed 7 gives 7, 38, 69. Two
        // different seeds differ at every position, so bytes that were not copied stand out.
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    }
    // Import ends both texts and resets a layer above 2. Putting these fields in order beforehand
    // means that import has nothing to correct, so a round trip can be compared exactly.
    profile->Name[TEXT_FIELD_UNITS - 1] = 0;
    profile->Exe[TEXT_FIELD_UNITS - 1] = 0;
    profile->Keymap = 2;
    return profile;
}

std::vector<std::uint8_t> readBack(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads through stream buffer iterators, which do not skip bytes that look like white space.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        m_dir = fs::temp_directory_path() / ("vexa-profile-file-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
};

TEST_F(ProfileFileTest, ExportWritesTheRecordByteForByteAndImportBringsItBack) {
    const auto exported = patternedProfile(7);
    const fs::path file = m_dir / "game.prof";
    writeBytes(file, std::vector<std::uint8_t>(PROFILE_FILE_SIZE + 100, 0xEE)); // an older, longer file
    ASSERT_TRUE(writeProfileFile(file, *exported).done);
    EXPECT_EQ(readBack(file), bytesOf(*exported)) << "replaced whole, exactly 526420 bytes";

    // Filled from another seed, so a byte that import failed to bring over would differ from the
    // exported one.
    auto imported = patternedProfile(99);
    const ProfileFileResult result = readProfileFile(file, *imported);
    EXPECT_TRUE(result.done) << result.reason;
    EXPECT_EQ(bytesOf(*imported), bytesOf(*exported));
}

// What import makes of files of every length: the leading bytes replaced, the rest kept, and always a
// profile whose texts end within their fields and whose layer is in range.
TEST_F(ProfileFileTest, ImportOfAnyLengthReplacesOnlyTheBytesTheFileHolds) {
    struct Case {
        const char* what;
        std::size_t length;
    };
    const Case cases[] = {
        {"empty", 0},
        {"one byte", 1},
        {"to the middle of the name", 100},
        {"to the middle of the key records", 300000},
        {"one short of whole", PROFILE_FILE_SIZE - 1},
        {"whole", PROFILE_FILE_SIZE},
        {"longer", PROFILE_FILE_SIZE + 5000},
    };
    for (const Case& c : cases) {
        const auto before = patternedProfile(1);
        std::vector<std::uint8_t> file(c.length);
        for (std::size_t i = 0; i < file.size(); ++i) {
            file[i] = static_cast<std::uint8_t>(i * 7 + 3);
        }
        // Import works on a copy, while the untouched original supplies the bytes expected after
        // the end of a short file.
        auto profile = std::make_unique<ProfileRecord>(*before);
        takeProfileBytes(*profile, file);

        std::vector<std::uint8_t> expected = bytesOf(*before);
        // Lays the file over the old bytes, up to the size of a record: with 100 bytes the first
        // 100 change and the rest stay, and with 5000 too many the surplus is ignored.
        std::copy_n(file.begin(), std::min(c.length, PROFILE_FILE_SIZE), expected.begin());
        auto reference = std::make_unique<ProfileRecord>();
        std::memcpy(reference.get(), expected.data(), PROFILE_FILE_SIZE);
        // Applies to the expected record the same corrections that import makes, since the pattern
        // may fill the last text unit or give a layer above 2.
        reference->Name[TEXT_FIELD_UNITS - 1] = 0;
        reference->Exe[TEXT_FIELD_UNITS - 1] = 0;
        if (reference->Keymap > 2) {
            reference->Keymap = 0;
        }
        EXPECT_EQ(bytesOf(*profile), bytesOf(*reference)) << c.what;
    }
}

TEST_F(ProfileFileTest, TextsWithoutZeroAndALayerOutOfRangeAreMadeSafe) {
    auto file = patternedProfile(0);
    std::fill(std::begin(file->Name), std::end(file->Name), u'N');
    std::fill(std::begin(file->Exe), std::end(file->Exe), u'E');
    file->Keymap = 0xFFFFFFFF;
    file->Buttons[1][5].TargetProfile = -1; // "keep the current profile": meaningful, left as it is

    auto profile = std::make_unique<ProfileRecord>();
    takeProfileBytes(*profile, bytesOf(*file));
    // All 260 units held a letter; import puts a zero in the last one, which leaves 259.
    EXPECT_EQ(fieldText(profile->Name), std::u16string(259, u'N'));
    EXPECT_EQ(fieldText(profile->Exe), std::u16string(259, u'E'));
    EXPECT_EQ(profile->Keymap, 0u);
    EXPECT_EQ(profile->Buttons[1][5].TargetProfile, -1);
}

TEST_F(ProfileFileTest, FilesThatCannotBeUsedSayWhyAndChangeNothing) {
    const fs::path fifo = m_dir / "pipe.prof";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path unreadable = m_dir / "locked.prof";
    writeBytes(unreadable, {1, 2, 3});
    fs::permissions(unreadable, fs::perms::none);
    struct Case {
        const char* what;
        fs::path file;
        const char* reason;
    };
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases = {
        {"missing", m_dir / "missing.prof", "No such file or directory: cannot open missing.prof"},
        {"a folder", m_dir, "Not a regular file: cannot open "},
        {"a FIFO, which would block", fifo, "Not a regular file: cannot open pipe.prof"},
    };
    if (!root) {
        cases.push_back({"unreadable", unreadable, "Permission denied: cannot open locked.prof"});
    }
    for (const Case& c : cases) {
        const auto before = patternedProfile(5);
        auto profile = std::make_unique<ProfileRecord>(*before);
        const ProfileFileResult result = readProfileFile(c.file, *profile);
        EXPECT_FALSE(result.done) << c.what;
        EXPECT_EQ(result.reason.rfind(c.reason, 0), 0u) << c.what << ": " << result.reason;
        EXPECT_EQ(bytesOf(*profile), bytesOf(*before)) << c.what;
    }

    const ProfileFileResult noFolder = writeProfileFile(m_dir / "none" / "x.prof", *patternedProfile(1));
    EXPECT_FALSE(noFolder.done);
    EXPECT_EQ(noFolder.reason, "No such file or directory: cannot create x.prof") << "the reason, then the name";
}

// An export never leaves a part of a profile behind: it writes a file beside the target and puts it in
// the target's place only when it is whole, so a failure keeps what the target held and leaves no other
// file. A target that is no file is refused without waiting for it.
TEST_F(ProfileFileTest, AFailedExportKeepsTheTargetAsItWasAndLeavesNothingBehind) {
    const fs::path good = m_dir / "good.prof";
    ASSERT_TRUE(writeProfileFile(good, *patternedProfile(3)).done);
    const std::vector<std::uint8_t> goodBytes = readBack(good);
    const fs::path fifo = m_dir / "pipe.prof";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        fs::path file;
        bool limitFileSize;
        std::string reason;
    };
    const Case cases[] = {
        {"a FIFO, which would block until read", fifo, false, "Not a regular file: cannot write pipe.prof"},
        {"a folder", m_dir / "none", false, "Not a regular file: cannot write none"},
        {"a full file system, over a good file", good, true,
         std::string(std::strerror(EFBIG)) + ": cannot write good.prof"},
        {"a full file system, a new file", m_dir / "new.prof", true,
         std::string(std::strerror(EFBIG)) + ": cannot write new.prof"},
    };
    fs::create_directory(m_dir / "none");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProfileFileResult result;
        if (c.limitFileSize) {
            // The file system is full once a file reaches 200,000 bytes; a write past that fails.
            const auto previous = std::signal(SIGXFSZ, SIG_IGN);
            rlimit saved{};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            rlimit limited = saved;
            limited.rlim_cur = 200000;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
            result = writeProfileFile(c.file, *patternedProfile(9));
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        } else {
            result = writeProfileFile(c.file, *patternedProfile(9));
        }
        EXPECT_FALSE(result.done);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(readBack(good), goodBytes) << "the good file stays whole";
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"good.prof", "none", "pipe.prof"})) << "nothing left behind";
    }

    // A link keeps pointing at the file, which gets the profile.
    const fs::path link = m_dir / "link.prof";
    fs::create_symlink(good, link);
    ASSERT_TRUE(writeProfileFile(link, *patternedProfile(5)).done);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readBack(good), bytesOf(*patternedProfile(5)));
}

} // namespace
} // namespace vexa
