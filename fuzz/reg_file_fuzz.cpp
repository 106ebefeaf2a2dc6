// libFuzzer target: the .reg parser on arbitrary bytes. Every value it reads is written out again as an
// export writes it and read back, which must give the same name, type and bytes: an export always
// imports back. Any crash, hang, sanitizer report or difference is a failure.

#include "tools/vexa-reg/reg_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Enough values to cover every form, few enough to keep each run quick.
constexpr std::size_t MOST_VALUES = 64;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    std::vector<vexa::reg::RegFileSection> sections;
    vexa::reg::parseRegFile(content, [&sections](const vexa::reg::Operation& operation) {
        if (operation.kind == vexa::reg::Operation::Kind::SetValue) {
            sections.push_back({operation.key, {operation.value}});
        }
        return sections.size() < MOST_VALUES;
    });
    std::vector<vexa::reg::RegFileValue> again;
    const auto error =
        vexa::reg::parseRegFile(vexa::reg::formatRegFile(sections), [&again](const vexa::reg::Operation& operation) {
            if (operation.kind == vexa::reg::Operation::Kind::SetValue) {
                again.push_back(operation.value);
            }
            return true;
        });
    if (error || again.size() != sections.size()) {
        __builtin_trap();
    }
    for (std::size_t i = 0; i < again.size(); ++i) {
        const vexa::reg::RegFileValue& first = sections[i].values.front();
        if (again[i].name != first.name || again[i].type != first.type || again[i].data != first.data) {
            __builtin_trap();
        }
    }
    return 0;
}
