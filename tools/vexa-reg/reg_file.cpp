#include "tools/vexa-reg/reg_file.h"

#include "platform/registry/registry.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace vexa::reg {

namespace {

// Lines of binary data are wrapped before this width, as the format's writers do.
constexpr std::size_t LINE_WIDTH = 79;

// Escapes only the backslash and the quote, the two escapes parseQuoted accepts. A line break
// would pass through and split the line, so callers must keep such text out.
std::string quotedText(std::string_view text) {
    std::string result = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            result.push_back('\\');
        }
        result.push_back(c);
    }
    result.push_back('"');
    return result;
}

// Each byte as an item of a list, "xx,", looked up rather than formatted: an export is mostly such items.
constexpr auto HEX_ITEMS = [] {
    constexpr char DIGITS[] = "0123456789abcdef";
    std::array<std::array<char, 4>, 256> items{};
    for (std::size_t byte = 0; byte < items.size(); ++byte) {
        items[byte] = {DIGITS[byte >> 4], DIGITS[byte & 0x0F], ',', '\0'};
    }
    return items;
}();

// Appends `head` and the bytes as a list of items, wrapped before LINE_WIDTH after an item's comma, each
// further line indented by two blanks.
void appendBytes(std::string& out, std::string_view head, std::span<const std::uint8_t> bytes) {
    constexpr std::string_view BREAK = "\\\n  ";
    // Three characters an item; a line holds at least one, and every further line 25, so there are at
    // most bytes/24 + 1 breaks. The last item's table entry is copied whole, one character past it.
    const std::size_t start = out.size();
    out.resize(start + head.size() + 3 * bytes.size() + BREAK.size() * (bytes.size() / 24 + 1) + 2);
    char* at = out.data() + start;
    std::memcpy(at, head.data(), head.size());
    at += head.size();
    std::size_t column = head.size();
    bool itemOnLine = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::size_t width = i + 1 == bytes.size() ? 2 : 3;
        if (itemOnLine && column + width + 1 > LINE_WIDTH) {
            std::memcpy(at, BREAK.data(), BREAK.size());
            at += BREAK.size();
            column = 2;
        }
        std::memcpy(at, HEX_ITEMS[bytes[i]].data(), 4);
        at += width;
        column += width;
        itemOnLine = true;
    }
    *at++ = '\n';
    out.resize(static_cast<std::size_t>(at - out.data()));
}

void appendValue(std::string& out, const RegFileValue& value) {
    const std::string name = value.name.empty() ? "@" : quotedText(value.name);
    if (value.type == platform::REG_SZ) {
        // A line break would end the line; such text goes as its bytes, which import back the same.
        if (const auto text = valueText(value.data); text && !holdsLineBreak(*text)) {
            out += name + "=" + quotedText(*text) + "\n";
            return;
        }
    }
    if (value.type == platform::REG_DWORD && value.data.size() == 4) {
        char text[16];
        std::snprintf(text, sizeof text, "%02x%02x%02x%02x", value.data[3], value.data[2], value.data[1],
                      value.data[0]);
        out += name + "=dword:" + text + "\n";
        return;
    }
    char prefix[24];
    if (value.type == platform::REG_BINARY) {
        std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
        std::snprintf(prefix, sizeof prefix, "hex(%x):", value.type);
    }
    appendBytes(out, name + "=" + prefix, value.data);
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// One to eight hex digits.
std::optional<std::uint32_t> parseHexNumber(std::string_view text) {
    // Eight digits fill the 32 bits exactly, so the limit keeps the shift below from dropping high
    // digits.
    if (text.empty() || text.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// "01,2a, ff": items of one or two hex digits; an empty list is an empty value.
std::optional<Bytes> parseHexList(std::string_view text) {
    Bytes bytes;
    if (trimmed(text).empty()) {
        return bytes;
    }
    bytes.reserve(text.size() / 3 + 1);
    while (true) {
        const std::size_t comma = text.find(',');
        // Without a comma left, the item is the whole rest. An empty item is refused, so "01,,02"
        // and a trailing comma as in "01," make the list malformed.
        const std::string_view item = trimmed(text.substr(0, comma));
        if (item.empty() || item.size() > 2) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (const char c : item) {
            const int digit = hexDigitValue(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<unsigned>(digit);
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        if (comma == std::string_view::npos) {
            return bytes;
        }
        text.remove_prefix(comma + 1);
    }
}

// A quoted string with \\ and \" escapes at the start of `text`; `text` is left after its closing quote.
std::optional<std::string> parseQuoted(std::string_view& text) {
    // When nothing is returned, `text` is left as it was; it moves on only once the closing quote
    // is found.
    if (text.empty() || text.front() != '"') {
        return std::nullopt;
    }
    std::string result;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == '"') {
            text.remove_prefix(i + 1);
            return result;
        }
        if (text[i] == '\\') {
            // Only the two known escapes pass: "C:\\dir" is read as C:\dir, but a single backslash
            // before d makes the string malformed.
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) {
                return std::nullopt;
            }
            ++i;
        }
        result.push_back(text[i]);
    }
    return std::nullopt;
}

// Refuses empty levels in a path, such as a\\b or a trailing backslash. An empty path passes, as
// it stands for the root itself.
bool validKeyPath(std::string_view path) {
    return !path.starts_with('\\') && !path.ends_with('\\') && path.find("\\\\") == std::string_view::npos;
}

// One line after another, without its line break.
class Lines {
public:
    // Keeps only a view, so the text must outlive this object and the lines it returns.
    explicit Lines(std::string_view text) : m_rest(text) {}

    std::optional<std::string_view> next() {
        // A line break at the very end of the text yields no extra empty line, while a last line
        // without a break is still returned.
        if (m_rest.empty()) {
            return std::nullopt;
        }
        const std::size_t end = m_rest.find('\n');
        std::string_view line = m_rest.substr(0, end);
        m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        ++m_number;
        return line;
    }
    int number() const { return m_number; }

private:
    std::string_view m_rest;
    int m_number = 0;
};

// Holds the state of one parse: the line being read, the key that values belong to, and whether
// the caller asked to stop. It refers to the caller's function without copying it, so the function
// must outlive the parser.
class Parser {
public:
    explicit Parser(const std::function<bool(const Operation&)>& apply) : m_apply(apply) {}

    std::optional<ParseError> run(std::string_view text) {
        Lines lines(text);
        bool headerSeen = false;
        std::string line;
        while (const std::optional<std::string_view> first = lines.next()) {
            // Stays at the first line of a continued value, so an error in its data is reported
            // where the value begins.
            m_line = lines.number();
            line.assign(trimmed(*first));
            if (!validUtf8(line)) {
                return ParseError{m_line, "the line is not valid UTF-8 text"};
            }
            if (line.empty() || line.starts_with(';')) {
                continue;
            }
            if (!headerSeen) {
                if (line != REG_FILE_HEADER) {
                    return ParseError{m_line, std::string("expected \"") + REG_FILE_HEADER + "\""};
                }
                headerSeen = true;
                continue;
            }
            // A value's data may continue on following lines after a trailing backslash.
            while (line.ends_with('\\') && (line.starts_with('"') || line.starts_with('@'))) {
                const std::optional<std::string_view> more = lines.next();
                // At the end of the file the backslash stays on the line, and parseLine then
                // reports the unfinished value as malformed.
                if (!more) {
                    break;
                }
                if (!validUtf8(*more)) {
                    return ParseError{lines.number(), "the line is not valid UTF-8 text"};
                }
                // Dropping the backslash and the indentation rejoins the list: "hex:01,\" followed
                // by "  02" becomes "hex:01,02". The loop repeats while the joined line again ends
                // in a backslash.
                line.pop_back();
                line += trimmed(*more);
            }
            if (auto error = parseLine(line)) {
                return error;
            }
            // A stop looks the same as a complete parse to the caller, who has to note the reason
            // in its own function.
            if (m_stopped) {
                return std::nullopt;
            }
        }
        if (!headerSeen) {
            return ParseError{1, std::string("expected \"") + REG_FILE_HEADER + "\""};
        }
        return std::nullopt;
    }

private:
    std::optional<ParseError> fail(std::string message) const { return ParseError{m_line, std::move(message)}; }

    std::optional<ParseError> parseLine(std::string_view line) {
        if (line.starts_with('[')) {
            return parseSection(line);
        }
        if (line.starts_with('"') || line.starts_with('@')) {
            return parseValue(line);
        }
        return fail("not a key section, a value or a comment");
    }

    std::optional<ParseError> parseSection(std::string_view line) {
        // Only the last character must be the closing bracket, so a key name may itself contain
        // one. The shortest accepted line has one character between the brackets.
        if (!line.ends_with(']') || line.size() < 3) {
            return fail("a key section must be [key name]");
        }
        std::string_view name = line.substr(1, line.size() - 2);
        const bool remove = name.starts_with('-');
        if (remove) {
            name.remove_prefix(1);
        }
        auto key = parseKeyName(name);
        // Deleting needs a path below the root, so a section cannot remove a whole store.
        if (!key || !validKeyPath(key->path) || (remove && key->path.empty())) {
            return fail("not a key name that begins with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE: " +
                        std::string(name));
        }
        if (keyDepth(key->path) > MAX_KEY_DEPTH) {
            return fail("the key is deeper than " + std::to_string(MAX_KEY_DEPTH) + " levels");
        }
        // An operation holds references, so a key section still needs a value object that lives
        // through the call.
        const RegFileValue none{};
        apply({remove ? Operation::Kind::DeleteKey : Operation::Kind::CreateKey, *key, none});
        // Comes after apply, which still reads the key that is moved away here. After a deletion
        // there is no current key, so a value line that follows directly is an error.
        m_current = remove ? std::nullopt : std::move(key);
        return std::nullopt;
    }

    std::optional<ParseError> parseValue(std::string_view line) {
        if (!m_current) {
            return fail("a value must follow a key section");
        }
        std::string name;
        if (line.starts_with('@')) {
            line.remove_prefix(1);
        } else {
            auto parsed = parseQuoted(line);
            if (!parsed) {
                return fail("the value name is not a well-formed quoted string");
            }
            name = std::move(*parsed);
        }
        line = trimmed(line);
        if (!line.starts_with('=')) {
            return fail("expected = after the value name");
        }
        line = trimmed(line.substr(1));
        // Only a bare dash deletes; a quoted "-" is ordinary text and goes on to parseData.
        if (line == "-") {
            apply({Operation::Kind::DeleteValue, *m_current, RegFileValue{std::move(name), 0, {}}});
            return std::nullopt;
        }
        auto data = parseData(line);
        if (!data) {
            return fail("the data of value \"" + name + "\" is malformed");
        }
        data->name = std::move(name);
        apply({Operation::Kind::SetValue, *m_current, *data});
        return std::nullopt;
    }

    // Leaves the name empty for parseValue to fill in. The form prefixes are matched in lower case
    // only, as formatValue writes them.
    static std::optional<RegFileValue> parseData(std::string_view data) {
        if (data.starts_with('"')) {
            const auto text = parseQuoted(data);
            const auto bytes = text ? textValue(*text) : std::nullopt;
            // parseQuoted has moved `data` past the closing quote, so anything but blanks left
            // there makes the value malformed.
            if (!bytes || !trimmed(data).empty()) {
                return std::nullopt;
            }
            return RegFileValue{{}, platform::REG_SZ, *bytes};
        }
        if (data.starts_with("dword:")) {
            const auto number = parseHexNumber(data.substr(6));
            if (!number) {
                return std::nullopt;
            }
            // dwordValue takes text, so the number goes through decimal: dword:0000002a is parsed
            // to 42 and passed as "42".
            return RegFileValue{{}, platform::REG_DWORD, *dwordValue(std::to_string(*number))};
        }
        std::uint32_t type = platform::REG_BINARY;
        if (data.starts_with("hex(")) {
            const std::size_t close = data.find("):");
            // For "hex(2):01" the closing pair is at 5, so one character from position 4 gives
            // type 2, and removing 7 characters leaves "01". Empty parentheses fail as an empty
            // number. The byte count is not checked against the type.
            const auto number =
                close == std::string_view::npos ? std::nullopt : parseHexNumber(data.substr(4, close - 4));
            if (!number) {
                return std::nullopt;
            }
            type = *number;
            data.remove_prefix(close + 2);
        } else if (data.starts_with("hex:")) {
            data.remove_prefix(4);
        } else {
            return std::nullopt;
        }
        auto bytes = parseHexList(data);
        if (!bytes) {
            return std::nullopt;
        }
        return RegFileValue{{}, type, std::move(*bytes)};
    }

    void apply(const Operation& operation) { m_stopped = !m_apply(operation); }

    const std::function<bool(const Operation&)>& m_apply;
    int m_line = 0;
    std::optional<KeyName> m_current;
    bool m_stopped = false;
};

} // namespace

void writeRegFile(const std::vector<RegFileSection>& sections, const std::function<void(std::string_view)>& write) {
    // Written in pieces through one buffer of its own size: a whole export is some 17 MB of text.
    constexpr std::size_t PIECE = std::size_t{1} << 20;
    std::string buffer;
    buffer.reserve(PIECE + (std::size_t{64} << 10));
    buffer += REG_FILE_HEADER;
    buffer += '\n';
    for (const RegFileSection& section : sections) {
        buffer += "\n[" + fullName(section.key) + "]\n";
        for (const RegFileValue& value : section.values) {
            appendValue(buffer, value);
            if (buffer.size() >= PIECE) {
                write(buffer);
                buffer.clear();
            }
        }
    }
    write(buffer);
}

std::string formatRegFile(const std::vector<RegFileSection>& sections) {
    std::string out;
    writeRegFile(sections, [&out](std::string_view piece) { out += piece; });
    return out;
}

std::optional<ParseError> parseRegFile(std::string_view content, const std::function<bool(const Operation&)>& apply) {
    Parser parser(apply);
    if (content.size() >= 2 && static_cast<unsigned char>(content[0]) == 0xFF &&
        static_cast<unsigned char>(content[1]) == 0xFE) {
        Bytes units(content.begin() + 2, content.end());
        // The added zero unit ends the text, giving valueText the content in the same shape as the
        // data of a REG_SZ value.
        units.insert(units.end(), {0, 0});
        const std::optional<std::string> text = valueText(units);
        if (!text) {
            return ParseError{1, "the file is not valid UTF-16 text"};
        }
        return parser.run(*text);
    }
    if (content.starts_with("\xEF\xBB\xBF")) {
        // Left in place, the UTF-8 mark would become part of the first line, which would then not
        // equal the header.
        content.remove_prefix(3);
    }
    return parser.run(content);
}

} // namespace vexa::reg
