#include "common/settings/media_catalogue.h"
#include "common/settings/media_player_value.h"
#include "common/settings/program_settings.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexa {
namespace {

constexpr const char* SETTINGS = "Software\\Ravezidurir\\Setting";

std::vector<std::uint8_t> utf16(const std::u16string& text) {
    std::vector<std::uint8_t> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

TEST(MediaPlayerValue, TheChosenPlayerIsLoadedAndSavedWithTheHeader) {
    const auto store = platform::Registry::openInMemory();
    ProgramSettings settings(*store);
    settings.LoadSettings();
    EXPECT_EQ(settings.mediaPlayer(), "") << "a new store names no player";
    settings.setMediaPlayer("vlc");
    EXPECT_TRUE(settings.changedSinceLastSave());
    EXPECT_TRUE(settings.SaveSettings().saved);
    EXPECT_FALSE(settings.changedSinceLastSave());

    ProgramSettings other(*store);
    other.LoadSettings();
    EXPECT_EQ(other.mediaPlayer(), "vlc");
    other.setMediaPlayer("");
    EXPECT_TRUE(other.SaveSettings().saved);
    settings.LoadSettings();
    EXPECT_EQ(settings.mediaPlayer(), "");
}

// The player's name and its remembered desktop-entry id are read alike.
TEST(MediaPlayerValue, OnlyATextThatCanBeABusNameIsAChoiceOrAnEntry) {
    const struct {
        std::u16string stored;
        std::string read;
    } cases[] = {
        {u"spotify", "spotify"}, {u"org.example.Player_2-x", "org.example.Player_2-x"},
        {u"vlc/../x", ""},       {u"a..b", ""},
        {u".vlc", ""},           {u"vl\u00e9", ""},
        {u"vlc player", ""},     {std::u16string(201, u'a'), ""},
    };
    const struct {
        const char* value;
        std::string (*read)(platform::Registry&);
        bool (*write)(platform::Registry&, const std::string&);
    } values[] = {{MEDIA_PLAYER_VALUE, readMediaPlayer, writeMediaPlayer},
                  {MEDIA_PLAYER_ENTRY_VALUE, readMediaPlayerEntry, writeMediaPlayerEntry}};
    const auto store = platform::Registry::openInMemory();
    for (const auto& value : values) {
        for (const auto& testCase : cases) {
            SCOPED_TRACE(std::string(value.value) + " " + testCase.read);
            auto key = store->openKey(SETTINGS, platform::OpenMode::Create);
            ASSERT_TRUE(key->writeValue(value.value, platform::REG_SZ, utf16(testCase.stored)));
            EXPECT_EQ(value.read(*store), testCase.read);
        }
        EXPECT_FALSE(value.write(*store, "../evil"));
    }
}

// The remembered entry belongs to the player named when it was written: naming another forgets it.
TEST(MediaPlayerValue, TheRememberedEntryStaysWithItsPlayerOnly) {
    const auto store = platform::Registry::openInMemory();
    ASSERT_TRUE(writeMediaPlayer(*store, "vlc"));
    ASSERT_TRUE(writeMediaPlayerEntry(*store, "org.videolan.VLC"));
    ASSERT_TRUE(writeMediaPlayer(*store, "vlc"));
    EXPECT_EQ(readMediaPlayerEntry(*store), "org.videolan.VLC");

    ProgramSettings settings(*store);
    settings.LoadSettings();
    settings.setMediaPlayer("spotify");
    ASSERT_TRUE(settings.SaveSettings().saved);
    EXPECT_EQ(readMediaPlayerEntry(*store), "");
}

} // namespace
} // namespace vexa
