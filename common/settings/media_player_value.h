#pragma once

// The text value "MediaPlayer" beside the settings header: UTF-16LE with its terminating zero, as every
// text of the store. Only a valid player name is read or written (isPlayerName); anything else reads as
// no choice.

#include <string>

namespace vexa {

namespace platform {
class Registry;
}

std::string readMediaPlayer(platform::Registry& store);
// False when the value could not be written. An empty name writes an empty text.
bool writeMediaPlayer(platform::Registry& store, const std::string& name);

} // namespace vexa
