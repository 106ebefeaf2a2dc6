#include "tools/vexa-reg/commands.h"
#include "tools/vexa-reg/options.h"
#include "tools/vexa-reg/reg_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace vexa::reg {

namespace {

void collectSections(platform::Registry& registry, const KeyName& name, std::vector<RegFileSection>& sections) {
    const auto key = registry.openKey(name.path);
    if (!key) {
        return;
    }
    RegFileSection section{name, {}};
    for (auto& value : key->values()) {
        section.values.push_back({std::move(value.name), value.type, std::move(value.data)});
    }
    sections.push_back(std::move(section));
    for (const std::string& subkey : key->subkeys()) {
        collectSections(registry, {name.root, name.path.empty() ? subkey : name.path + "\\" + subkey}, sections);
    }
}

bool writeFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

bool apply(platform::Registry& registry, const Operation& operation) {
    switch (operation.kind) {
    case Operation::Kind::CreateKey:
        return registry.openKey(operation.key.path, platform::OpenMode::Create).has_value();
    case Operation::Kind::DeleteKey:
        return !registry.openKey(operation.key.path) || registry.deleteKey(operation.key.path);
    case Operation::Kind::SetValue: {
        auto key = registry.openKey(operation.key.path, platform::OpenMode::Create);
        return key && key->writeValue(operation.value.name, operation.value.type, operation.value.data);
    }
    case Operation::Kind::DeleteValue: {
        auto key = registry.openKey(operation.key.path);
        return !key || !key->value(operation.value.name) || key->deleteValue(operation.value.name);
    }
    }
    return false;
}

} // namespace

int runExport(const Arguments& arguments) {
    const auto options = parseOptions(arguments);
    const auto name = options ? keyArgument(*options, 2) : std::nullopt;
    if (!name) {
        return 1;
    }
    const std::filesystem::path file = options->positional[1];
    auto registry = openStore(name->root, Intent::Read);
    std::vector<RegFileSection> sections;
    {
        auto snapshot = registry->beginRead();
        collectSections(*registry, *name, sections);
    }
    if (sections.empty()) {
        return fail(NOT_FOUND);
    }
    if (std::filesystem::exists(file) && !options->yes &&
        !confirm("File " + file.string() + " already exists. Overwrite")) {
        return fail("The operation was cancelled.");
    }
    if (!writeFile(file, formatRegFile(sections))) {
        return fail("Cannot write " + file.string());
    }
    return succeed();
}

int runImport(const Arguments& arguments) {
    const auto options = parseOptions(arguments);
    if (!options) {
        return 1;
    }
    if (options->positional.size() != 1) {
        return fail("import needs one file name.");
    }
    const std::string& file = options->positional[0];
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return fail("Cannot read " + file);
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string content = std::move(buffer).str();
    const auto parsed = parseRegFile(content);
    if (const auto* error = std::get_if<ParseError>(&parsed)) {
        return fail(file + ":" + std::to_string(error->line) + ": " + error->message + "; nothing was imported.");
    }
    const auto& operations = std::get<std::vector<Operation>>(parsed);

    // Every store the file touches is written in one transaction, committed only when every line applied.
    std::map<platform::Root, std::unique_ptr<platform::Registry>> stores;
    std::vector<platform::Registry::Transaction> transactions;
    for (const Operation& operation : operations) {
        auto& store = stores[operation.key.root];
        if (!store) {
            store = openStore(operation.key.root, Intent::Write);
            transactions.push_back(store->beginWrite());
            if (!transactions.back().active()) {
                return fail("The store of " + fullName({operation.key.root, ""}) +
                            " cannot be written; nothing was imported.");
            }
        }
        if (!apply(*store, operation)) {
            return fail("Cannot write " + fullName(operation.key) + "; nothing was imported.");
        }
    }
    for (auto& transaction : transactions) {
        if (!transaction.commit()) {
            return fail("The store could not be written.");
        }
    }
    return succeed();
}

} // namespace vexa::reg
