#pragma once

// Where the suite's files lie. An installation keeps the programs in one folder ("bin"), the notice
// program and the key-capture library in a folder of their own under the libraries
// ("lib/<multiarch>/vexa-keyboard") and the data - the language file, the skins, the icons and the
// manual - in "share/vexa-keyboard", all under one root. The root is found from the running executable's
// own folder, so an installation under any prefix and the build tree, which mirrors it, both work.

#include <filesystem>

namespace vexa::platform {

struct InstallLayout {
    std::filesystem::path programs;  // Lookout, Workbench and the command-line tools
    std::filesystem::path libraries; // the notice program OSD and HookBox.so
    std::filesystem::path data;      // Strings.xml, Skins/, Icons/, Manuals/
};

// The layout of an installation whose root is `root`.
InstallLayout layoutUnder(const std::filesystem::path& root);

// The root that holds a program folder `programFolder` (the folder minus the programs' sub-path).
std::filesystem::path rootOfProgramFolder(const std::filesystem::path& programFolder);

// The layout the running program belongs to: under $VEXA_PREFIX when that names a folder (tests point
// the programs at a tree of their own this way), else around the running executable.
InstallLayout installLayout();

} // namespace vexa::platform
