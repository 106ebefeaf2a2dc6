#pragma once

// What the recording test doubles of the platform layer share: a clock to stamp lines with, the
// place lines go, and the "record:FILE" form of the environment settings that select them.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexa::platform {

// Milliseconds on whatever clock the caller runs on: virtual time in tests.
using RecordClock = std::function<std::int64_t()>;
// Receives one finished text line, without its line feed.
using LineSink = std::function<void(const std::string&)>;

// The file of a "record:FILE" setting; nothing for any other setting or an empty file name.
std::optional<std::string> recordPathOf(std::string_view setting);

// Appends each line to the file and flushes it at once, so that a reader (a test, a person with
// tail -f) sees every line as it happens and nothing is lost when the program is killed. An empty
// sink when the file cannot be opened for appending.
LineSink appendingFile(const std::string& path);

} // namespace vexa::platform
