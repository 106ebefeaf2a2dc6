#pragma once

// The addresses the About dialog links to. They are product settings of the installation: string values
// "SupportUrl" and "ForumUrl" under Software\Ravezidurir\Setting of the machine store, each with a
// default when it is absent, empty or not a string.

#include <QString>

namespace vexa {
namespace platform {
class Registry;
}

inline constexpr char DEFAULT_SUPPORT_URL[] = "https://www.vexa-keyboard.example/";
inline constexpr char DEFAULT_FORUM_URL[] = "https://forum.vexa-keyboard.example/";

struct AboutLinks {
    QString support;
    QString forum;
};

AboutLinks aboutLinks(platform::Registry& machine);

} // namespace vexa
