#pragma once

// The .reg text format: a header line, "[full key name]" sections, and one line per value:
//   "Name"=hex:01,02,...      binary bytes (continued on the next line after a trailing backslash)
//   "Name"=hex(N):...         bytes of another type number N (in hex)
//   "Name"="text"             REG_SZ, with \\ and \" escapes
//   "Name"=dword:0000002a     REG_DWORD
//   "Name"=-                  deletes the value;   [-full key name] deletes the key
// "@" names the default (empty-named) value. Lines starting with ";" are comments.

#include "tools/vexa-reg/key_name.h"
#include "tools/vexa-reg/value_text.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::reg {

inline constexpr const char* REG_FILE_HEADER = "Windows Registry Editor Version 5.00";

struct RegFileValue {
    std::string name;
    std::uint32_t type;
    Bytes data;
};

// One section of an export: a key and its values.
struct RegFileSection {
    KeyName key;
    std::vector<RegFileValue> values;
};

// The text of the .reg file that holds the sections, handed to `write` piece by piece in file order.
void writeRegFile(const std::vector<RegFileSection>& sections, const std::function<void(std::string_view)>& write);
std::string formatRegFile(const std::vector<RegFileSection>& sections);

// What an import does, in file order. The key and value belong to the parser and last for the call only.
struct Operation {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    const KeyName& key;
    const RegFileValue& value; // SetValue, DeleteValue (name only)
};

struct ParseError {
    int line;
    std::string message;
};

// Parses the text (UTF-8, or UTF-16LE with its byte-order mark) and hands each operation to `apply` as
// soon as its line is read, keeping nothing of the lines before, so that a file of any size costs the
// memory of its longest line. `apply` returns false to stop. A malformed line ends the parse with its
// error, after the lines before it were applied: a caller that must leave the stores untouched parses
// the whole file once with an `apply` that changes nothing.
std::optional<ParseError> parseRegFile(std::string_view content, const std::function<bool(const Operation&)>& apply);

} // namespace vexa::reg
