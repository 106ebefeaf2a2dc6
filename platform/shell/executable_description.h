#pragma once

// The description the program-launch dialog shows beside a chosen program's path.

#include "platform/shell/shell.h"

#include <string>

namespace vexa::platform {

// For a Windows executable (a file that starts with "MZ"), the FileDescription of its version resource
// in the first language and code page of its translation table; for any other program, the Name of
// the desktop entry whose Exec runs it (see desktopEntryNameOf). Empty when there is none, and for a
// file that is not a regular file, cannot be read or is damaged. Reads a bounded part of the file.
std::u16string executableDescription(const std::string& path,
                                     const EnvironmentLookup& environment = processEnvironmentValue);

} // namespace vexa::platform
