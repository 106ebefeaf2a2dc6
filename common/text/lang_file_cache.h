#pragma once

// The parsed language file, kept between text lookups while the file on disk stays the same one.

#include "common/text/file_bytes.h"
#include "common/text/xml_reader.h"
#include "platform/files/folder_watch.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace vexa {

class LangFileCache {
public:
    // Real time in nanoseconds since the epoch: the clock the file system stamps files with.
    using Clock = std::function<std::int64_t()>;
    static std::int64_t systemTime();

    // A file changed less than this long before it was read may be written again within the same tick
    // of the file system's clock, at the same size, without any change of its identity; such a file is
    // read again at every lookup until it has been left alone that long. Two seconds cover the
    // coarsest time stamps of the file systems in use (whole seconds, or two for FAT).
    static constexpr std::int64_t SETTLE_TIME = 2'000'000'000;

    explicit LangFileCache(Clock now = systemTime);

    // The text of `key` in `section` of the file at `path`, as GetLangText answers it. Safe to call from
    // several threads.
    std::u16string lookUp(const std::string& path, std::u16string_view section, std::u16string_view key);

    // How many times a file was read and parsed.
    std::size_t reads() const;

private:
    // Reads and parses the file; false when it could not be read.
    bool load(const std::string& path);

    mutable std::mutex m_mutex;
    Clock m_now;
    std::size_t m_reads = 0;
    std::string m_path; // empty when nothing is kept
    FileIdentity m_identity;
    platform::FolderWatch m_folder;
    bool m_settled = false; // the file had been left alone for SETTLE_TIME when it was read
    bool m_wellFormed = false;
    CXmlReader m_reader;
};

} // namespace vexa
