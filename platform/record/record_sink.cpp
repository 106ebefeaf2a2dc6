/*
 * Turns a "record:FILE" setting into a path, and a path into a sink that appends lines to that
 * file.
 */
#include "platform/record/record_sink.h"

#include <cstdio>
#include <memory>

namespace vexa::platform {

std::optional<std::string> recordPathOf(std::string_view setting) {
    constexpr std::string_view PREFIX = "record:";
    if (!setting.starts_with(PREFIX) || setting.size() == PREFIX.size()) {
        return std::nullopt;
    }
    return std::string(setting.substr(PREFIX.size()));
}

LineSink appendingFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (file == nullptr) {
        return {};
    }
    // A std::function must be copyable, so copies of the sink share the file, which closes when
    // the last of them goes.
    std::shared_ptr<std::FILE> shared(file, std::fclose);
    return [shared](const std::string& line) {
        std::fputs(line.c_str(), shared.get());
        std::fputc('\n', shared.get());
        std::fflush(shared.get());
    };
}

} // namespace vexa::platform
