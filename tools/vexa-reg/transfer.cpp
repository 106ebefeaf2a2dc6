#include "tools/vexa-reg/commands.h"
#include "tools/vexa-reg/key_walk.h"
#include "tools/vexa-reg/options.h"
#include "tools/vexa-reg/reg_file.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

namespace vexa::reg {

namespace {

// A .reg file is read whole before it is applied; larger files are refused. An export of every setting
// takes about 17 MB as UTF-8 text and twice that as UTF-16.
constexpr std::size_t MAX_IMPORT_BYTES = 128u << 20;

// The export of a key and everything below it; an error message when a name cannot be written.
std::optional<std::string> collectSections(platform::Registry& registry, const KeyName& top,
                                           std::vector<RegFileSection>& sections) {
    std::optional<std::string> problem;
    const bool found = walkKeys(registry, top, [&](const KeyName& name, const platform::RegistryKey& key) {
        RegFileSection section{name, {}};
        for (auto& value : key.values()) {
            if (holdsLineBreak(value.name)) {
                problem = "The name of a value of " + fullName(name) +
                          " holds a line break, which a .reg file cannot hold; nothing was exported.";
                return false;
            }
            section.values.push_back({std::move(value.name), value.type, std::move(value.data)});
        }
        if (holdsLineBreak(name.path)) {
            problem = "A key name below " + fullName(top) +
                      " holds a line break, which a .reg file cannot hold; nothing was exported.";
            return false;
        }
        sections.push_back(std::move(section));
        return true;
    });
    if (!found) {
        return std::string(NOT_FOUND);
    }
    return problem;
}

bool writeFile(const std::filesystem::path& file, const std::vector<RegFileSection>& sections) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    writeRegFile(sections, [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    });
    out.close();
    return static_cast<bool>(out);
}

// The file's content, read in one piece up to the bound; nothing when it cannot be read or is larger.
std::optional<std::string> readImportFile(const std::string& file, std::string& problem) {
    const std::string tooLarge =
        file + " is larger than " + std::to_string(MAX_IMPORT_BYTES >> 20) + " MiB; nothing was imported.";
    std::error_code error;
    const std::uintmax_t size =
        std::filesystem::is_regular_file(file, error) ? std::filesystem::file_size(file, error) : 0;
    if (!error && size > MAX_IMPORT_BYTES) {
        problem = tooLarge;
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "Cannot read " + file;
        return std::nullopt;
    }
    std::string content;
    char chunk[1 << 16];
    // Read piece by piece up to the bound, so that a pipe or a device that never ends is refused too.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        content.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (content.size() > MAX_IMPORT_BYTES) {
            problem = tooLarge;
            return std::nullopt;
        }
    }
    if (in.bad()) {
        problem = "Cannot read " + file;
        return std::nullopt;
    }
    return content;
}

// Applies the operations of an import to the stores, each in its write transaction, keeping the key of
// the current section open so that its values need not find it again.
class Importer {
public:
    explicit Importer(std::map<platform::Root, std::unique_ptr<platform::Registry>>& stores) : m_stores(stores) {}

    bool apply(const Operation& operation) {
        platform::Registry& registry = *m_stores.at(operation.key.root);
        switch (operation.kind) {
        case Operation::Kind::CreateKey:
            m_current = registry.openKey(operation.key.path, platform::OpenMode::Create);
            return m_current.has_value();
        case Operation::Kind::DeleteKey:
            m_current.reset();
            return !registry.openKey(operation.key.path) || registry.deleteKey(operation.key.path);
        case Operation::Kind::SetValue:
            return m_current && m_current->writeValue(operation.value.name, operation.value.type, operation.value.data);
        case Operation::Kind::DeleteValue:
            return m_current &&
                   (!m_current->value(operation.value.name) || m_current->deleteValue(operation.value.name));
        }
        return false;
    }

private:
    std::map<platform::Root, std::unique_ptr<platform::Registry>>& m_stores;
    std::optional<platform::RegistryKey> m_current;
};

std::string storeName(platform::Root root) {
    return "the store of " + fullName({root, ""});
}

// Writes every store the file changes or none: each change is first written out to the files of every
// store, where a full disk or a failing file shows while all can still roll back; only then are they
// committed, which writes little more than the mark of each commit. Should a commit fail after another
// store committed, the message names the store that was changed.
int commitAll(std::map<platform::Root, platform::Registry::Transaction>& transactions) {
    for (auto& [root, transaction] : transactions) {
        if (!transaction.writeOut()) {
            return fail("Cannot write " + storeName(root) + "; nothing was imported.");
        }
    }
    std::vector<platform::Root> committed;
    for (const platform::Root root : {platform::Root::LocalMachine, platform::Root::CurrentUser}) {
        const auto found = transactions.find(root);
        if (found == transactions.end()) {
            continue;
        }
        if (!found->second.commit()) {
            return fail(committed.empty() ? "Cannot write " + storeName(root) + "; nothing was imported."
                                          : "Cannot write " + storeName(root) + "; the file was imported into " +
                                                storeName(committed.front()) + " only.");
        }
        committed.push_back(root);
    }
    return succeed();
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
    if (!registry) {
        return 1;
    }
    std::vector<RegFileSection> sections;
    std::optional<std::string> problem;
    {
        auto snapshot = registry->beginRead();
        problem = collectSections(*registry, *name, sections);
    }
    if (problem) {
        return fail(*problem);
    }
    if (std::filesystem::exists(file) && !options->yes &&
        !confirm("File " + file.string() + " already exists. Overwrite")) {
        return fail("The operation was cancelled.");
    }
    if (!writeFile(file, sections)) {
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
    std::string problem;
    const std::optional<std::string> content = readImportFile(file, problem);
    if (!content) {
        return fail(problem);
    }
    // The whole file is checked before any store is opened, noting which stores it changes.
    std::map<platform::Root, std::unique_ptr<platform::Registry>> stores;
    const auto checked = parseRegFile(*content, [&stores](const Operation& operation) {
        stores[operation.key.root];
        return true;
    });
    if (checked) {
        return fail(file + ":" + std::to_string(checked->line) + ": " + checked->message + "; nothing was imported.");
    }
    // Stores are locked always in the same order, so that two imports never wait for each other.
    std::map<platform::Root, platform::Registry::Transaction> transactions;
    for (auto& [root, store] : stores) {
        store = openStore(root, Intent::Write);
        if (!store) {
            return 1;
        }
        const auto entry = transactions.emplace(root, store->beginWrite()).first;
        if (!entry->second.active()) {
            return fail("The store of " + fullName({root, ""}) + " cannot be written; nothing was imported.");
        }
    }
    Importer importer(stores);
    std::optional<std::string> failedKey;
    parseRegFile(*content, [&](const Operation& operation) {
        if (!importer.apply(operation)) {
            failedKey = fullName(operation.key);
        }
        return !failedKey;
    });
    if (failedKey) {
        return fail("Cannot write " + *failedKey + "; nothing was imported.");
    }
    return commitAll(transactions);
}

} // namespace vexa::reg
