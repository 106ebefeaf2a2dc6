#include "platform/desktop/hyprland_ipc_protocol.h"

#include "platform/desktop/compositor_text.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vexa::platform {

namespace {

constexpr std::size_t MAX_EVENT_LINE = 64 * 1024;

} // namespace

std::optional<HyprlandWindow> activeWindowOfReply(std::string_view reply) {
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray(reply.data(), static_cast<qsizetype>(reply.size()))).object();
    bool addressRead = false;
    const std::uint64_t address = object.value("address").toString().toULongLong(&addressRead, 16);
    if (!addressRead || address == 0) {
        return std::nullopt;
    }
    HyprlandWindow active;
    active.window.window = address;
    const qint64 pid = object.value("pid").toInteger();
    active.window.processId = pid > 0 ? static_cast<ProcessId>(pid) : 0;
    active.window.appId = reportedText(object.value("class").toString().toStdString());
    active.window.title = reportedText(object.value("title").toString().toStdString());
    const QJsonValue fullscreen = object.value("fullscreen");
    active.fullscreen = fullscreen.isBool() ? fullscreen.toBool() : fullscreen.toInt() != 0;
    return active;
}

bool changesActiveWindow(std::string_view line) {
    for (std::string_view event : {"activewindow>>", "activewindowv2>>", "closewindow>>"}) {
        if (line.starts_with(event)) {
            return true;
        }
    }
    return false;
}

void LineReader::append(std::string_view bytes) {
    m_partial.append(bytes);
}

std::vector<std::string> LineReader::takeLines() {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = m_partial.find('\n'); end != std::string::npos; end = m_partial.find('\n', start)) {
        if (!m_skipping) {
            lines.push_back(m_partial.substr(start, end - start));
        }
        m_skipping = false;
        start = end + 1;
    }
    m_partial.erase(0, start);
    if (m_partial.size() > MAX_EVENT_LINE) {
        m_partial.clear();
        m_skipping = true;
    }
    return lines;
}

std::string hyprlandSocketFolder(const std::string& runtimeDir, const std::string& signature,
                                 bool runtimeFolderExists) {
    if (signature.empty() || signature == "." || signature == ".." || signature.find('/') != std::string::npos) {
        return {};
    }
    if (runtimeFolderExists && !runtimeDir.empty()) {
        return runtimeDir + "/hypr/" + signature;
    }
    return "/tmp/hypr/" + signature;
}

} // namespace vexa::platform
