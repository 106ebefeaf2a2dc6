#include "platform/desktop/sway_ipc_protocol.h"

#include "platform/desktop/compositor_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>

namespace vexa::platform {

namespace {

constexpr std::string_view MAGIC = "i3-ipc";
constexpr std::size_t HEADER_SIZE = MAGIC.size() + 2 * sizeof(std::uint32_t);

std::uint32_t numberAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

QJsonObject objectOf(std::string_view json) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
    return document.object();
}

std::string textOf(const QJsonValue& value) {
    return reportedText(value.toString().toStdString());
}

// A view: a container that shows a program's surface rather than other containers.
bool isWindow(const QJsonObject& node) {
    const QString type = node.value("type").toString();
    return (type == "con" || type == "floating_con") && node.value("pid").toInteger() > 0 &&
           node.value("nodes").toArray().isEmpty() && node.value("floating_nodes").toArray().isEmpty();
}

ForegroundWindow windowOf(const QJsonObject& node) {
    ForegroundWindow window;
    window.window = static_cast<std::uint64_t>(node.value("id").toInteger());
    window.processId = static_cast<ProcessId>(node.value("pid").toInteger());
    const QJsonValue appId = node.value("app_id");
    window.appId = appId.isString() ? textOf(appId) : textOf(node.value("window_properties").toObject().value("class"));
    window.title = textOf(node.value("name"));
    return window;
}

// Trees are a handful of levels deep; the bound keeps a hostile reply from exhausting the stack.
constexpr int MAX_TREE_DEPTH = 64;

std::optional<QJsonObject> focusedNode(const QJsonObject& node, int depth) {
    if (node.value("focused").toBool()) {
        return node;
    }
    if (depth == MAX_TREE_DEPTH) {
        return std::nullopt;
    }
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(children).toArray()) {
            if (auto found = focusedNode(child.toObject(), depth + 1)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::string encodeI3IpcMessage(std::uint32_t type, std::string_view payload) {
    std::string message(MAGIC);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof(length));
    message.append(reinterpret_cast<const char*>(&type), sizeof(type));
    message.append(payload);
    return message;
}

void I3IpcReader::append(std::string_view bytes) {
    if (!m_broken) {
        m_buffer.append(bytes);
    }
}

std::optional<I3IpcMessage> I3IpcReader::next() {
    if (m_broken || m_buffer.size() < HEADER_SIZE) {
        return std::nullopt;
    }
    const std::uint32_t length = numberAt(m_buffer, MAGIC.size());
    if (m_buffer.compare(0, MAGIC.size(), MAGIC) != 0 || length > I3_IPC_MAX_PAYLOAD) {
        m_broken = true;
        m_buffer.clear();
        return std::nullopt;
    }
    if (m_buffer.size() < HEADER_SIZE + length) {
        return std::nullopt;
    }
    I3IpcMessage message{numberAt(m_buffer, MAGIC.size() + sizeof(std::uint32_t)),
                         m_buffer.substr(HEADER_SIZE, length)};
    m_buffer.erase(0, HEADER_SIZE + length);
    return message;
}

bool subscriptionAccepted(std::string_view reply) {
    return objectOf(reply).value("success").toBool();
}

std::optional<ForegroundWindow> focusedWindowOfTree(std::string_view tree) {
    const std::optional<QJsonObject> focused = focusedNode(objectOf(tree), 0);
    if (!focused || !isWindow(*focused)) {
        return std::nullopt;
    }
    return windowOf(*focused);
}

WindowEventEffect windowEventEffect(std::string_view event) {
    const QJsonObject object = objectOf(event);
    const QString change = object.value("change").toString();
    const QJsonObject container = object.value("container").toObject();
    if (!isWindow(container)) {
        return {};
    }
    const ForegroundWindow window = windowOf(container);
    if (change == "focus") {
        return {WindowEventEffect::Kind::Focus, window};
    }
    if (change == "title") {
        return {WindowEventEffect::Kind::Title, window};
    }
    if (change == "close") {
        return {WindowEventEffect::Kind::Close, window};
    }
    return {};
}

WindowEventEffect workspaceEventEffect(std::string_view event) {
    const QJsonObject object = objectOf(event);
    if (object.value("change").toString() != "focus") {
        return {};
    }
    const std::optional<QJsonObject> focused = focusedNode(object.value("current").toObject(), 0);
    if (focused && isWindow(*focused)) {
        return {WindowEventEffect::Kind::Focus, windowOf(*focused)};
    }
    return {WindowEventEffect::Kind::NoneFocused, {}};
}

std::optional<ForegroundWindow> afterWindowEvent(std::optional<ForegroundWindow> focused,
                                                 const WindowEventEffect& effect) {
    const bool aboutFocused = focused && focused->window == effect.window.window;
    switch (effect.kind) {
    case WindowEventEffect::Kind::Focus:
        return effect.window;
    case WindowEventEffect::Kind::Title:
        return aboutFocused ? effect.window : focused;
    case WindowEventEffect::Kind::Close:
        return aboutFocused ? std::nullopt : focused;
    case WindowEventEffect::Kind::NoneFocused:
        return std::nullopt;
    case WindowEventEffect::Kind::Nothing:
        break;
    }
    return focused;
}

} // namespace vexa::platform
