#include "common/text/lang_file_cache.h"

#include <chrono>

namespace vexa {
namespace {

std::u16string findText(CXmlReader& reader, std::u16string_view section, std::u16string_view key) {
    reader.rewind();
    if (!reader.FindChild(section)) {
        return {};
    }
    // A key missing from a section is looked for in a section of the same name nested inside it.
    while (true) {
        reader.EnterChild();
        if (reader.FindChild(key)) {
            return reader.ChildText();
        }
        if (!reader.FindChild(section)) {
            return {};
        }
    }
}

} // namespace

std::int64_t LangFileCache::systemTime() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LangFileCache::LangFileCache(Clock now) : m_now(std::move(now)) {}

std::u16string LangFileCache::lookUp(const std::string& path, std::u16string_view section, std::u16string_view key) {
    const std::lock_guard lock(m_mutex);
    // Only a kept, settled file of this path may be reused: at once while nothing happened in its
    // folder, else while its identity is unchanged. Anything else is read.
    const bool mayReuse = m_settled && !m_path.empty() && m_path == path;
    const bool reusable = mayReuse && (m_folder.quiet() || fileIdentity(path) == m_identity);
    if (!reusable && !load(path)) {
        return {};
    }
    return m_wellFormed ? findText(m_reader, section, key) : std::u16string();
}

std::size_t LangFileCache::reads() const {
    const std::lock_guard lock(m_mutex);
    return m_reads;
}

bool LangFileCache::load(const std::string& path) {
    // Taken before the file is opened: a write after this moment stamps the file later than this.
    const std::int64_t readAt = m_now();
    // Watched before it is read, so that a change made while it is read is noted for the next lookup.
    m_folder.watch(path);
    FileBytes bytes;
    ++m_reads;
    if (!readFile(path, CXmlReader::MAX_FILE_SIZE, bytes)) {
        m_path.clear();
        return false;
    }
    m_wellFormed = m_reader.openBytes(std::string_view(bytes.data.get(), bytes.size));
    m_path = path;
    m_identity = bytes.identity;
    m_settled = bytes.identity.changed <= readAt - SETTLE_TIME;
    return true;
}

} // namespace vexa
