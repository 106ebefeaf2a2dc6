#include "platform/registry/registry.h"

#include "platform/registry/registry_backend.h"

namespace vexa::platform {

namespace {

// Splits "A\B\C" into its key names; an empty name anywhere (a leading, trailing or doubled backslash)
// makes the path invalid, as it does for the platform.
std::optional<std::vector<std::string_view>> splitPath(std::string_view path) {
    // The names are views into `path`, so they must not outlive its characters.
    std::vector<std::string_view> names;
    // The root gives an empty list, not a failure: openKey then opens the root itself, while
    // deleteKey refuses it.
    if (path.empty()) {
        return names;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('\\', start);
        // For "A\B" the first pass takes "A" and sets start to 2, the second takes "B" and
        // returns. For "A\" start becomes 2, the size of the path, so substr gives an empty name
        // and the path is rejected.
        const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty()) {
            return std::nullopt;
        }
        names.push_back(name);
        if (end == std::string_view::npos) {
            return names;
        }
        start = end + 1;
    }
}

// Sets every result, so that a store that could not be read is not mistaken for one where the
// values are Missing, the default status.
void markFailed(std::span<ValueRead> reads) {
    for (ValueRead& read : reads) {
        read.result = {ReadStatus::Failed, 0, 0};
    }
}

} // namespace

ReadResult RegistryKey::readValue(std::string_view name, std::span<std::uint8_t> buffer) const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        return {ReadStatus::Failed, 0, 0};
    }
    const ReadResult result = m_backend->read(m_id, name, buffer);
    scope.finish(true);
    return result;
}

void RegistryKey::readValues(std::span<ValueRead> reads) const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        markFailed(reads);
        return;
    }
    m_backend->readMany(m_id, reads, std::nullopt);
    scope.finish(true);
}

void RegistryKey::readValuesWrittenAfter(std::span<ValueRead> reads, std::uint64_t generation) const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        markFailed(reads);
        return;
    }
    m_backend->readMany(m_id, reads, generation);
    scope.finish(true);
}

std::optional<RegistryValue> RegistryKey::value(std::string_view name) const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        return std::nullopt;
    }
    auto result = m_backend->value(m_id, name);
    scope.finish(true);
    return result;
}

std::optional<RegistryKey> RegistryKey::subkey(std::string_view name) const {
    if (name.empty() || name.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        return std::nullopt;
    }
    const auto child = m_backend->childKey(m_id, name, false);
    scope.finish(true);
    if (!child) {
        return std::nullopt;
    }
    return RegistryKey(*m_backend, m_opening, *child,
                       m_path.empty() ? std::string(name) : m_path + "\\" + std::string(name));
}

std::vector<RegistryValue> RegistryKey::values() const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        return {};
    }
    auto result = m_backend->values(m_id);
    scope.finish(true);
    return result;
}

std::vector<std::string> RegistryKey::subkeys() const {
    OperationScope scope(*m_backend, false, m_opening);
    if (!scope.ok()) {
        return {};
    }
    auto result = m_backend->subkeys(m_id);
    scope.finish(true);
    return result;
}

bool RegistryKey::writeValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
    OperationScope scope(*m_backend, true, m_opening);
    return scope.ok() && scope.finish(m_backend->write(m_id, name, type, data));
}

bool RegistryKey::deleteValue(std::string_view name) {
    OperationScope scope(*m_backend, true, m_opening);
    return scope.ok() && scope.finish(m_backend->erase(m_id, name));
}

Registry::Registry(std::unique_ptr<RegistryBackend> backend) : m_backend(std::move(backend)) {}

// Defined here because the header only declares RegistryBackend, and unique_ptr needs the whole
// type to delete it.
Registry::~Registry() = default;

std::unique_ptr<Registry> Registry::open(const std::filesystem::path& file, Root root, Access access) {
    return std::unique_ptr<Registry>(new Registry(RegistryBackend::open(file, root, access)));
}

std::unique_ptr<Registry> Registry::openInMemory() {
    return std::unique_ptr<Registry>(new Registry(RegistryBackend::openInMemory()));
}

bool Registry::isOpen() const {
    return m_backend->isOpen();
}

std::optional<std::filesystem::path> Registry::startAfresh() {
    return m_backend->startAfresh();
}

StoreProblem Registry::lastProblem() const {
    return m_backend->lastProblem();
}

void Registry::setBusyTimeout(std::chrono::milliseconds wait) {
    m_backend->setBusyTimeout(wait);
}

std::uint64_t Registry::changeStamp() const {
    return m_backend->changeStamp();
}

void Registry::releaseCachedPages() {
    m_backend->releaseCachedPages();
}

std::uint64_t Registry::serial() const {
    return m_backend->serial();
}

std::optional<StoreHistory> Registry::history() const {
    OperationScope scope(*m_backend, false);
    if (!scope.ok()) {
        return std::nullopt;
    }
    auto result = m_backend->history();
    scope.finish(true);
    return result;
}

std::optional<RegistryKey> Registry::openKey(std::string_view path, OpenMode mode) {
    const auto names = splitPath(path);
    if (!names) {
        return std::nullopt;
    }
    const bool create = mode == OpenMode::Create;
    OperationScope scope(*m_backend, create);
    if (!scope.ok()) {
        return std::nullopt;
    }
    std::int64_t id = ROOT_KEY_ID;
    for (const std::string_view name : *names) {
        const auto child = m_backend->childKey(id, name, create);
        if (!child) {
            scope.finish(false);
            return std::nullopt;
        }
        id = *child;
    }
    if (!scope.finish(true)) {
        return std::nullopt;
    }
    return RegistryKey(*m_backend, m_backend->opening(), id, std::string(path));
}

bool Registry::deleteKey(std::string_view path) {
    const auto names = splitPath(path);
    if (!names || names->empty()) {
        return false;
    }
    OperationScope scope(*m_backend, true);
    if (!scope.ok()) {
        return false;
    }
    std::int64_t id = ROOT_KEY_ID;
    for (const std::string_view name : *names) {
        const auto child = m_backend->childKey(id, name, false);
        if (!child) {
            return scope.finish(false);
        }
        id = *child;
    }
    return scope.finish(m_backend->deleteKey(id));
}

// The source gives up the backend, so that only one of the two objects ends the transaction.
Registry::Transaction::Transaction(Transaction&& other) noexcept : m_backend(other.m_backend) {
    other.m_backend = nullptr;
}

Registry::Transaction::~Transaction() {
    if (m_backend != nullptr) {
        m_backend->rollback();
    }
}

bool Registry::Transaction::writeOut() {
    return m_backend != nullptr && m_backend->writeOut();
}

bool Registry::Transaction::commit() {
    if (m_backend == nullptr) {
        return false;
    }
    RegistryBackend* backend = m_backend;
    // Cleared before the commit, whatever its outcome: the destructor then does not roll back, and
    // a second commit() returns false.
    m_backend = nullptr;
    return backend->commit();
}

Registry::Transaction Registry::beginRead() {
    // When begin() fails the transaction is inactive: active(), writeOut() and commit() give
    // false, and its destructor does nothing.
    return Transaction(m_backend->begin(false) ? m_backend.get() : nullptr);
}

Registry::Transaction Registry::beginWrite() {
    return Transaction(m_backend->begin(true) ? m_backend.get() : nullptr);
}

} // namespace vexa::platform
