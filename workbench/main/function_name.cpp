/*
 * Chooses a key's caption from its function code: the name of the assigned key for a single key,
 * otherwise a menu text from the language file.
 */
#include "workbench/main/function_name.h"

#include "common/settings/function_catalogue.h"
#include "workbench/editors/key_names.h"

namespace vexa {

std::u16string FunctionName(std::uint8_t code, std::uint8_t firstKey, const TextLookup& texts,
                            const platform::KeyLayout& layout) {
    if (code == static_cast<std::uint8_t>(FunctionCode::SINGLEKEY)) {
        return GetKeyName(firstKey, layout);
    }
    const FunctionInfo* function = findFunction(code);
    // Three cases end without a caption: a code not in the catalogue, NONE, and a function that
    // belongs to no menu group.
    if (function == nullptr || function->code == FunctionCode::NONE || !function->group) {
        return {};
    }
    return texts("MENU", function->name);
}

} // namespace vexa
