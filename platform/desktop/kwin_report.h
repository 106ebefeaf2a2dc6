#pragma once

// What the script Lookout loads into KWin reports of an activated window, read from the arguments of its
// call. The script runs inside the compositor, but the window's caption and class are the program's own
// words: they are bounded and cleaned before Lookout keeps them.

#include "platform/desktop/processes.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <string>

namespace vexa::platform {

struct KWinWindow {
    ProcessId processId = 0; // 0 when KWin does not know the window's process
    std::string resourceClass;
    std::string caption;
    bool maximizable = false;
    bool minimizable = false;
    bool desktop = false;

    bool operator==(const KWinWindow&) const = default;
};

// Longest caption and class kept, in characters; the rest is cut at a character's boundary.
inline constexpr qsizetype KWIN_CAPTION_LIMIT = 512;
inline constexpr qsizetype KWIN_CLASS_LIMIT = 128;

// The arguments of "WindowActivated": process id, resource class and caption as strings, then whether
// the window may be maximised, minimised and is the desktop. None when they are not of that shape.
std::optional<KWinWindow> readKWinWindow(const QVariantList& arguments);

// The script's text with `busName` written in for its marker, or none when `busName` is not a unique
// bus name (":" followed by digits and dots) or the text has no marker.
std::optional<QString> kwinScriptFor(const QString& scriptTemplate, const QString& busName);

// Each Lookout's script has a name of its own in KWin, made from its unique bus name (":1.42" gives
// "vexa-keyboard-focus-1-42"), so that a second Lookout, which ends at once, leaves the first's script
// alone, and a script whose Lookout died can be told by its name.
QString kwinPluginName(const QString& busName);
// The unique bus name a plug-in name was made from, or none for a name not made so.
std::optional<QString> busNameOfKWinPlugin(const QString& pluginName);

} // namespace vexa::platform
