#include "common/text/xml_reader.h"

#include "common/text/ascii.h"
#include "common/text/document_decoder.h"
#include "common/text/element_text.h"
#include "common/text/element_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa {
namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The system's message for `error`, cut at its first line break.
std::string systemMessage(int error) {
    std::string message = std::strerror(error);
    return message.substr(0, message.find_first_of("\r\n"));
}

// Reads a whole regular file; on failure returns false with errno set. Anything but a regular file is
// refused, so a FIFO or a device cannot block or feed the reader forever.
bool readFile(const std::string& path, std::string& bytes) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    if (static_cast<std::size_t>(status.st_size) > CXmlReader::MAX_FILE_SIZE) {
        errno = EFBIG;
        return false;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}

bool endsName(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
    case u'"':
    case u'\'':
    case u';':
        return true;
    default:
        return false;
    }
}

bool mayFollowName(char16_t c) {
    return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
}

} // namespace

bool CXmlReader::OpenDocument(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) {
        const int error = errno;
        m_text.clear();
        m_index.reset(0);
        m_wellFormed = false;
        m_parent = m_current = m_child = 0;
        m_errorText = systemMessage(error);
        return false;
    }
    return openBytes(bytes);
}

bool CXmlReader::openBytes(std::string_view bytes) {
    DecodedDocument decoded = decodeDocument(bytes);
    m_text = std::move(decoded.text);
    m_errorText = std::move(decoded.summary);
    const ElementTree tree = buildElementTree(m_text, m_index);
    m_errorText += tree.firstError;
    m_wellFormed = tree.wellFormed;
    m_parent = m_current = m_child = 0;
    return m_wellFormed;
}

bool CXmlReader::FindChild(std::u16string_view name) {
    if (m_index.size() == 0) {
        return false;
    }
    if (m_current == 0) {
        m_current = m_index[m_parent].firstChild;
        m_child = 0;
        if (m_current == 0) {
            return false;
        }
    }
    const std::uint32_t first = m_child != 0 ? m_index[m_child].nextSibling : m_index[m_current].firstChild;
    for (std::uint32_t entry = first; entry != 0; entry = m_index[entry].nextSibling) {
        if (nameMatches(m_index[entry], name)) {
            m_child = entry;
            return true;
        }
    }
    return false;
}

bool CXmlReader::EnterChild() {
    if (m_current == 0) {
        return false;
    }
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
    return true;
}

std::u16string CXmlReader::ChildText() const {
    if (m_child == 0) {
        return {};
    }
    const ElementEntry& entry = m_index[m_child];
    if (entry.firstChild != 0 || entry.isEmpty()) {
        return {};
    }
    const std::size_t contentEnd = entry.start + entry.length - entry.endTagLength;
    return elementText(std::u16string_view(m_text).substr(0, contentEnd), entry.start + entry.startTagLength);
}

// The tag name starts after '<' and optional white space and ends at a character that cannot be part
// of it. The requested name may go on only with a character that cannot be part of a name either.
bool CXmlReader::nameMatches(const ElementEntry& entry, std::u16string_view name) const {
    if (name.empty()) {
        return true;
    }
    std::size_t pos = entry.start + 1;
    while (pos < m_text.size() && ascii::isSpace(m_text[pos])) {
        ++pos;
    }
    const std::size_t nameStart = pos;
    while (pos < m_text.size() && !endsName(m_text[pos])) {
        ++pos;
    }
    const std::u16string_view tagName = std::u16string_view(m_text).substr(nameStart, pos - nameStart);
    if (!name.starts_with(tagName)) {
        return false;
    }
    return name.size() == tagName.size() || mayFollowName(name[tagName.size()]);
}

} // namespace vexa
