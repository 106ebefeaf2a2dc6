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

#include <string>
#include <variant>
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

std::string formatRegFile(const std::vector<RegFileSection>& sections);

// What an import does, in file order.
struct Operation {
    enum class Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
    Kind kind;
    KeyName key;
    RegFileValue value; // SetValue, DeleteValue (name only)
};

struct ParseError {
    int line;
    std::string message;
};

// Parses the whole text (UTF-8, or UTF-16LE with its byte-order mark) before anything is applied, so
// that a bad line anywhere rejects the whole file.
std::variant<std::vector<Operation>, ParseError> parseRegFile(const std::string& content);

} // namespace vexa::reg
