#pragma once

// Value data as text: hex bytes, UTF-8 to and from the stored UTF-16LE, type names.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::reg {

using Bytes = std::vector<std::uint8_t>;

// "REG_BINARY" and the like; other type numbers as "REG_TYPE_0x..".
std::string typeName(std::uint32_t type);
std::optional<std::uint32_t> parseTypeName(std::string_view name);

// 0..15 for a hex digit, -1 for anything else.
int hexDigitValue(char c);

// "01A0FF": an even number of hex digits, nothing else.
std::optional<Bytes> parseHexDigits(std::string_view text);
std::string hexDigits(std::span<const std::uint8_t> bytes);

bool validUtf8(std::string_view text);

// A REG_SZ value: UTF-16LE with a terminating zero unit. Fails on invalid UTF-8.
std::optional<Bytes> textValue(std::string_view utf8);
// The text of a REG_SZ value when it is one well-formed string with its terminator and nothing after it.
std::optional<std::string> valueText(std::span<const std::uint8_t> bytes);

// A REG_DWORD value from decimal or 0x-prefixed hex text.
std::optional<Bytes> dwordValue(std::string_view text);

// One line of `query` output for the data of a value.
std::string displayData(std::uint32_t type, std::span<const std::uint8_t> bytes);

} // namespace vexa::reg
