#pragma once

// Opening a link's address through the desktop shell, with the result codes and messages users have
// always been shown when a link cannot be opened.

#include <QString>

namespace vexa {
namespace platform {
class Shell;
}

// Results above this value mean the address was handed to a program.
inline constexpr int HYPERLINK_OPENED_ABOVE = 32;
inline constexpr int HYPERLINK_OPENED = 33;
inline constexpr int HYPERLINK_FILE_NOT_FOUND = 2;
inline constexpr int HYPERLINK_NO_ASSOCIATION = 31;

// Asks the shell to open `address`. An address with a scheme ("https://...") that cannot be handed to
// the desktop's opener has no program to open it; anything else that cannot be opened was not found.
int openHyperlinkAddress(platform::Shell& shell, const QString& address);

// "Unable to open hyperlink:\n\n" and the text for the result code.
QString hyperlinkErrorMessage(int code);

} // namespace vexa
