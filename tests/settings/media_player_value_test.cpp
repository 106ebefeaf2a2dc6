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

TEST(MediaPlayerValue, OnlyATextThatCanBeABusNameIsAChoice) {
    const struct {
        std::u16string stored;
        std::string read;
    } cases[] = {
        {u"spotify", "spotify"}, {u"org.example.Player_2-x", "org.example.Player_2-x"},
        {u"vlc/../x", ""},       {u"a..b", ""},
        {u".vlc", ""},           {u"vl\u00e9", ""},
        {u"vlc player", ""},     {std::u16string(201, u'a'), ""},
    };
    const auto store = platform::Registry::openInMemory();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.read);
        auto key = store->openKey(SETTINGS, platform::OpenMode::Create);
        ASSERT_TRUE(key->writeValue(MEDIA_PLAYER_VALUE, platform::REG_SZ, utf16(testCase.stored)));
        EXPECT_EQ(readMediaPlayer(*store), testCase.read);
    }
    EXPECT_FALSE(writeMediaPlayer(*store, "../evil"));
}

} // namespace
} // namespace vexa
