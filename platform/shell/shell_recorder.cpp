/*
 * Turns requests into timestamped lines for a sink instead of carrying them out, and formats
 * command lines for reading. ShellRecorder takes the time at each request and runs the finished
 * text through oneLine, so a line break inside an argument cannot split a record.
 */
#include "platform/shell/shell.h"

#include <algorithm>

namespace vexa::platform {

namespace {

// One request is one line, whatever bytes a path holds.
std::string oneLine(std::string text) {
    std::ranges::replace_if(
        text, [](char c) { return c == '\n' || c == '\r'; }, '?');
    return text;
}

class ShellRecorder final : public Shell {
public:
    ShellRecorder(RecordClock clock, LineSink sink) : m_clock(std::move(clock)), m_sink(std::move(sink)) {}

    bool open(const std::string& path) override {
        m_sink(std::to_string(m_clock()) + " open " + oneLine(path));
        // Success is reported even for an empty or missing path, since nothing is checked.
        return true;
    }

    bool start(const std::vector<std::string>& commandLine) override {
        m_sink(std::to_string(m_clock()) + " start " + oneLine(formatCommandLine(commandLine)));
        return true;
    }

private:
    RecordClock m_clock;
    LineSink m_sink;
};

bool needsQuotes(const std::string& argument) {
    return argument.empty() || argument.find_first_of(" \t\"") != std::string::npos;
}

} // namespace

std::string formatCommandLine(const std::vector<std::string>& commandLine) {
    std::string result;
    for (const std::string& argument : commandLine) {
        // An empty first argument has already been written as "", so an empty result does mean
        // that no argument came before.
        if (!result.empty()) {
            result += ' ';
        }
        if (!needsQuotes(argument)) {
            result += argument;
            continue;
        }
        result += '"';
        for (char c : argument) {
            // The argument say "hi" comes out as "say \"hi\""; backslashes already in it are not
            // doubled.
            if (c == '"') {
                result += '\\';
            }
            result += c;
        }
        result += '"';
    }
    return result;
}

std::unique_ptr<Shell> createShellRecorder(RecordClock clock, LineSink sink) {
    return std::make_unique<ShellRecorder>(std::move(clock), std::move(sink));
}

} // namespace vexa::platform
