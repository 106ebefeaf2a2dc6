#include "tools/vexa-reg/commands.h"

#include "tools/vexa-reg/key_walk.h"
#include "tools/vexa-reg/options.h"
#include "tools/vexa-reg/value_text.h"

#include <iostream>

namespace vexa::reg {

namespace {

void printValue(const platform::RegistryValue& value) {
    std::cout << "    " << (value.name.empty() ? "(Default)" : value.name) << "    " << typeName(value.type) << "    "
              << displayData(value.type, value.data) << '\n';
}

void printValues(const KeyName& name, const platform::RegistryKey& key) {
    std::cout << fullName(name) << '\n';
    for (const auto& value : key.values()) {
        printValue(value);
    }
    std::cout << '\n';
}

// Without `recursive`, the key's values are printed and its direct subkeys are listed by name,
// without their own values.
void printKey(platform::Registry& registry, const KeyName& name, bool recursive) {
    if (recursive) {
        walkKeys(registry, name, [](const KeyName& each, const platform::RegistryKey& key) {
            printValues(each, key);
            return true;
        });
        return;
    }
    const auto key = registry.openKey(name.path);
    if (!key) {
        return;
    }
    printValues(name, *key);
    for (const std::string& subkey : key->subkeys()) {
        // fullName puts in the backslash after the root, so a subkey of the root must be passed
        // without one in front.
        std::cout << fullName({name.root, name.path.empty() ? subkey : name.path + "\\" + subkey}) << '\n';
    }
}

// Why a key or value cannot be added, or nothing.
std::optional<std::string> unaddable(const KeyName& name, const Options& options) {
    // A path of 512 levels is still accepted; 513 is refused.
    if (keyDepth(name.path) > MAX_KEY_DEPTH) {
        return "The key is deeper than " + std::to_string(MAX_KEY_DEPTH) + " levels: " + fullName(name);
    }
    if (holdsLineBreak(name.path) || (options.valueName && holdsLineBreak(*options.valueName))) {
        return std::string("A key or value name cannot hold a line break: an export of it could not be imported.");
    }
    return std::nullopt;
}

// Nothing is returned when the text does not fit the type. Types other than binary and DWORD are
// stored as text.
std::optional<Bytes> valueData(std::uint32_t type, const std::string& text) {
    switch (type) {
    case platform::REG_BINARY:
        return parseHexDigits(text);
    case platform::REG_DWORD:
        return dwordValue(text);
    default:
        return textValue(text);
    }
}

} // namespace

int runQuery(const Arguments& arguments) {
    const auto options = parseOptions(arguments);
    const auto name = options ? keyArgument(*options) : std::nullopt;
    if (!name) {
        return 1;
    }
    auto registry = openStore(name->root, Intent::Read);
    if (!registry) {
        return 1;
    }
    auto snapshot = registry->beginRead();
    const auto key = registry->openKey(name->path);
    if (!key) {
        return fail(NOT_FOUND);
    }
    if (!options->valueName) {
        printKey(*registry, *name, options->recursive);
        return 0;
    }
    const auto value = key->value(*options->valueName);
    if (!value) {
        return fail(NOT_FOUND);
    }
    std::cout << fullName(*name) << '\n';
    printValue(*value);
    std::cout << '\n';
    return 0;
}

int runAdd(const Arguments& arguments) {
    const auto options = parseOptions(arguments);
    const auto name = options ? keyArgument(*options) : std::nullopt;
    if (!name) {
        return 1;
    }
    if (const auto problem = unaddable(*name, *options)) {
        return fail(*problem);
    }
    const auto type = parseTypeName(options->type.value_or("REG_SZ"));
    if (!type) {
        return fail("Unsupported type " + *options->type + "; use REG_SZ, REG_BINARY or REG_DWORD.");
    }
    const auto data = valueData(*type, options->data.value_or(""));
    if (!data) {
        return fail("Invalid data for " + typeName(*type) + ": " + options->data.value_or(""));
    }
    auto registry = openStore(name->root, Intent::Write);
    if (!registry) {
        return 1;
    }
    if (options->valueName && !options->force) {
        // Asked before the write begins, so that the store is not locked while the user thinks.
        const auto key = registry->openKey(name->path);
        if (key && key->value(*options->valueName) &&
            !confirm("Value " + (options->valueName->empty() ? "(Default)" : *options->valueName) +
                     " exists, overwrite")) {
            return fail("The operation was cancelled.");
        }
    }
    auto transaction = registry->beginWrite();
    auto key = registry->openKey(name->path, platform::OpenMode::Create);
    if (!key || (options->valueName && !key->writeValue(*options->valueName, *type, *data)) || !transaction.commit()) {
        return fail("The store could not be written: " + fullName(*name));
    }
    return succeed();
}

int runDelete(const Arguments& arguments) {
    const auto options = parseOptions(arguments);
    const auto name = options ? keyArgument(*options) : std::nullopt;
    if (!name) {
        return 1;
    }
    auto registry = openStore(name->root, Intent::Write);
    if (!registry) {
        return 1;
    }
    auto key = registry->openKey(name->path);
    if (!key || (options->valueName && !key->value(*options->valueName))) {
        return fail(NOT_FOUND);
    }
    if (!options->valueName && !options->allValues && name->path.empty()) {
        return fail("A root key cannot be deleted.");
    }
    const std::string question = options->valueName   ? "Delete the registry value " + *options->valueName
                                 : options->allValues ? "Delete all values under the registry key " + fullName(*name)
                                                      : "Permanently delete the registry key " + fullName(*name);
    if (!options->force && !confirm(question)) {
        return fail("The operation was cancelled.");
    }
    auto transaction = registry->beginWrite();
    bool done = true;
    if (options->valueName) {
        done = key->deleteValue(*options->valueName);
    } else if (options->allValues) {
        for (const auto& value : key->values()) {
            done = key->deleteValue(value.name) && done;
        }
    } else {
        done = registry->deleteKey(name->path);
    }
    if (!done || !transaction.commit()) {
        return fail("The store could not be written: " + fullName(*name));
    }
    return succeed();
}

} // namespace vexa::reg
