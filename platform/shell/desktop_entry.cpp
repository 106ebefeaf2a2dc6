#include "platform/shell/desktop_entry.h"

#include "common/text/ascii.h"
#include "platform/shell/bounded_file.h"
#include "platform/shell/executable_search.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <system_error>
#include <utility>

namespace vexa::platform {
namespace {

// Beyond real entries (the largest, with every translation, are some tens of kilobytes) and real
// folders, so that strange files or folders cost little time: a lookup runs while the user waits.
constexpr std::uint64_t MAX_ENTRY_SIZE = 64 * 1024;
// Counts the names kept, those ending in ".desktop", so other files in the folder do not use up
// the limit.
constexpr std::size_t MAX_ENTRIES_PER_FOLDER = 10000;
constexpr std::size_t MAX_DATA_FOLDERS = 64;

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // For " a b " the first kept position is 1 and the last is 3, so the length is 3 - 1 + 1 and
    // the result is "a b".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A string value with its escapes \s, \n, \t, \r and \\ replaced.
std::string unescaped(std::string_view value) {
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's':
            text += ' ';
            break;
        case 'n':
            text += '\n';
            break;
        case 't':
            text += '\t';
            break;
        case 'r':
            text += '\r';
            break;
        case '\\':
            text += '\\';
            break;
        default:
            // An unknown escape keeps its backslash, so that a sequence such as \" still reaches
            // firstWord whole.
            text += '\\';
            text += value[i];
        }
    }
    return text;
}

// The first word of a command line: words end at a blank outside double quotes, and inside them a
// backslash takes the next character as it is. A command line with a NUL byte or a quote left open
// anywhere in it is broken, and gives no word.
std::string firstWord(std::string_view command) {
    if (command.find('\0') != std::string_view::npos) {
        return {};
    }
    std::string word;
    bool quoted = false;
    bool wordEnded = false;
    for (std::size_t i = command.find_first_not_of(" \t"); i < command.size(); ++i) {
        const char c = command[i];
        if (c == '"') {
            quoted = !quoted;
            continue;
        }
        if (quoted && c == '\\' && i + 1 < command.size()) {
            ++i;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            wordEnded = true;
            continue;
        }
        if (!wordEnded) {
            word += command[i];
        }
    }
    return quoted ? std::string() : word;
}

// Calls `key` with each key and its raw value in the [Desktop Entry] group, in order, until it returns
// false.
template <typename KeyHandler>
void forEachKey(std::string_view text, KeyHandler key) {
    bool inGroup = false;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        std::string_view line = text.substr(0, lineEnd);
        text = lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.starts_with('[')) {
            if (inGroup) {
                return;
            }
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string_view::npos) {
            continue;
        }
        if (!key(trimmed(line.substr(0, equals)), trimmed(line.substr(equals + 1)))) {
            return;
        }
    }
}

// The program of the entry's Exec alone, without parsing the rest of it.
std::string entryProgram(std::string_view text) {
    std::string program;
    forEachKey(text, [&program](std::string_view key, std::string_view value) {
        if (key != "Exec") {
            return true;
        }
        program = firstWord(unescaped(value));
        return false;
    });
    return program;
}

// Gives nothing for a file that is not regular, is too large or cannot be read in full. The size
// is checked before the buffer is allocated; an empty file gives an empty text.
std::optional<std::string> readEntry(const std::filesystem::path& path) {
    const BoundedFile file(path.string());
    if (!file.isOpen() || file.size() > MAX_ENTRY_SIZE) {
        return std::nullopt;
    }
    std::string text(file.size(), '\0');
    if (!file.read(0, std::span(reinterpret_cast<std::uint8_t*>(text.data()), text.size()))) {
        return std::nullopt;
    }
    return text;
}

// The names of the entries in one folder, sorted, so that the outcome does not depend on the order
// the file system lists them in.
std::vector<std::string> entryNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // The error code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the names gathered so far are returned.
    for (std::filesystem::directory_iterator it(folder, error), end;
         !error && it != end && names.size() < MAX_ENTRIES_PER_FOLDER; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (name.ends_with(".desktop")) {
            names.push_back(std::move(name));
        }
    }
    std::ranges::sort(names);
    return names;
}

// Hands `visit` each entry's name and file, the first of each name in the order of `folders`, until
// `visit` answers that it has found what it looks for.
void forEachEntryFile(const std::vector<std::filesystem::path>& folders,
                      const std::function<bool(const std::string&, const std::filesystem::path&)>& visit) {
    std::set<std::string> seen;
    for (const std::filesystem::path& folder : folders) {
        const std::filesystem::path applications = folder / "applications";
        for (const std::string& name : entryNames(applications)) {
            if (seen.insert(name).second && visit(name, applications / name)) {
                return;
            }
        }
    }
}

// The absolute path with symbolic links resolved, so that two routes to one file compare equal. It
// exists only for a path that exists.
std::optional<std::string> realPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(path, error);
    return error ? std::nullopt : std::optional(real.string());
}

// Whether `program`, as an entry names it, is the file `realProgram`. Entries often name the same
// programs, so each name is looked up on PATH once.
class ProgramMatch {
public:
    ProgramMatch(std::string realProgram, std::string_view searchPath)
        : m_realProgram(std::move(realProgram)), m_searchPath(searchPath) {}

    bool matches(const std::string& program) {
        const auto known = m_answers.find(program);
        if (known != m_answers.end()) {
            return known->second;
        }
        const auto found = findExecutable(program, m_searchPath);
        const bool same = found && realPath(*found) == m_realProgram;
        m_answers.emplace(program, same);
        return same;
    }

private:
    std::string m_realProgram;
    std::string_view m_searchPath;
    std::map<std::string, bool> m_answers;
};

bool counts(const DesktopEntry& entry) {
    return entry.type == "Application" && !entry.hidden && !entry.name.empty();
}

bool isPlainId(std::string_view id) {
    return !id.empty() && !id.starts_with('.') && std::ranges::all_of(id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-';
    });
}

// Whether the entry file `fileName` is the entry `id` (lowered) or one whose id ends in "." and `id`.
bool entryNamed(const std::string& fileName, const std::string& id, bool exactly) {
    const std::string stem = ascii::lowered(std::string_view(fileName).substr(0, fileName.size() - 8));
    return stem == id || (!exactly && stem.ends_with("." + id));
}

} // namespace

DesktopEntry parseDesktopEntry(std::string_view text) {
    DesktopEntry entry;
    bool seenName = false;
    bool seenExec = false;
    bool seenType = false;
    forEachKey(text, [&](std::string_view key, std::string_view value) {
        // A key given twice keeps its first value.
        if (key == "Name" && !std::exchange(seenName, true)) {
            // A name with a NUL byte would be cut where the text is shown: it is not taken.
            entry.name = value.find('\0') == std::string_view::npos ? unescaped(value) : std::string();
        } else if (key == "Exec" && !std::exchange(seenExec, true)) {
            entry.program = firstWord(unescaped(value));
        } else if (key == "Type" && !std::exchange(seenType, true)) {
            entry.type = unescaped(value);
        } else if (key == "Hidden") {
            entry.hidden = entry.hidden || value == "true";
        } else if (key == "DBusActivatable") {
            entry.dbusActivatable = entry.dbusActivatable || value == "true";
        } else if (key == "Categories" && entry.categories.empty()) {
            entry.categories = unescaped(value);
        } else if (key == "StartupWMClass" && entry.startupWmClass.empty()) {
            entry.startupWmClass = unescaped(value);
        }
        return true;
    });
    return entry;
}

// The user's folder comes before the system's, and desktopEntryNameOf relies on this order for
// precedence.
std::vector<std::filesystem::path> dataFolders(const EnvironmentLookup& environment) {
    std::vector<std::filesystem::path> folders;
    const auto addAbsolute = [&](std::string_view folder) {
        // Relative and empty items are dropped: "/a::b:/c" gives /a and /c.
        if (folder.starts_with('/') && folders.size() < MAX_DATA_FOLDERS) {
            folders.emplace_back(folder);
        }
    };
    const auto home = environment("XDG_DATA_HOME");
    // HOME is consulted only when XDG_DATA_HOME is unset or empty; a relative XDG_DATA_HOME adds
    // no folder and does not fall back to it.
    if (home && !home->empty()) {
        addAbsolute(*home);
    } else if (const auto user = environment("HOME"); user && user->starts_with('/')) {
        addAbsolute((std::filesystem::path(*user) / ".local/share").string());
    }
    const auto system = environment("XDG_DATA_DIRS");
    // The view refers to the string held in `system`, which must therefore live until the loop is
    // done.
    std::string_view list = system && !system->empty() ? std::string_view(*system) : "/usr/local/share/:/usr/share/";
    while (!list.empty()) {
        const std::size_t separator = list.find(':');
        addAbsolute(list.substr(0, separator));
        list = separator == std::string_view::npos ? std::string_view() : list.substr(separator + 1);
    }
    return folders;
}

std::optional<DesktopEntry> installedEntryOf(std::string_view id, const EnvironmentLookup& environment) {
    if (!isPlainId(id)) {
        return std::nullopt;
    }
    const std::string wanted = ascii::lowered(id);
    const std::vector<std::filesystem::path> folders = dataFolders(environment);
    std::optional<DesktopEntry> found;
    for (const bool exactly : {true, false}) {
        forEachEntryFile(folders, [&](const std::string& name, const std::filesystem::path& file) {
            if (!entryNamed(name, wanted, exactly)) {
                return false;
            }
            const auto text = readEntry(file);
            DesktopEntry entry = text ? parseDesktopEntry(*text) : DesktopEntry{};
            if (counts(entry) && !entry.program.empty()) {
                found = std::move(entry);
            }
            return found.has_value();
        });
        if (found) {
            break;
        }
    }
    return found;
}

std::vector<InstalledEntry> installedApplications(const EnvironmentLookup& environment) {
    std::vector<InstalledEntry> entries;
    forEachEntryFile(dataFolders(environment), [&entries](const std::string& name, const std::filesystem::path& file) {
        const auto text = readEntry(file);
        DesktopEntry entry = text ? parseDesktopEntry(*text) : DesktopEntry{};
        if (counts(entry)) {
            entries.push_back({name.substr(0, name.size() - 8), std::move(entry)});
        }
        return false;
    });
    std::ranges::sort(entries, {}, &InstalledEntry::id);
    return entries;
}

std::optional<std::string> desktopEntryNameOf(const std::string& program, const EnvironmentLookup& environment) {
    const auto realProgram = realPath(program);
    if (!realProgram) {
        return std::nullopt;
    }
    const auto path = environment("PATH");
    ProgramMatch match(*realProgram, path ? std::string_view(*path) : DEFAULT_SEARCH_PATH);
    std::optional<std::string> found;
    forEachEntryFile(dataFolders(environment), [&](const std::string&, const std::filesystem::path& file) {
        // Only an entry whose Exec names the program is parsed whole.
        const auto text = readEntry(file);
        const std::string named = text ? entryProgram(*text) : std::string();
        if (named.empty() || !match.matches(named)) {
            return false;
        }
        const DesktopEntry entry = parseDesktopEntry(*text);
        if (counts(entry)) {
            found = entry.name;
        }
        return found.has_value();
    });
    return found;
}

} // namespace vexa::platform
