#pragma once

// The text values "MediaPlayer" and "MediaPlayerEntry" beside the settings header: UTF-16LE with its
// terminating zero, as every text of the store. Only a valid name or id is read or written (isPlayerName);
// anything else reads as none.

#include <string>

namespace vexa {

namespace platform {
class Registry;
}

std::string readMediaPlayer(platform::Registry& store);
// False when the value could not be written. An empty name writes an empty text. A name other than the
// stored one empties "MediaPlayerEntry", which belonged to the player named before.
bool writeMediaPlayer(platform::Registry& store, const std::string& name);

std::string readMediaPlayerEntry(platform::Registry& store);
// False when the value could not be written; an empty id writes an empty text.
bool writeMediaPlayerEntry(platform::Registry& store, const std::string& id);

} // namespace vexa
