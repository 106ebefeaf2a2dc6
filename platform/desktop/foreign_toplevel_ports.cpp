#include "platform/desktop/compositor_text.h"
#include "platform/desktop/wlroots_ports.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace vexa::platform {

namespace {

// The newest version this client knows; an older compositor's is taken as it offers it.
constexpr std::uint32_t MANAGER_VERSION = 3;

// What the compositor says of a toplevel; a description counts once its "done" has come.
struct ToplevelState {
    std::string appId;
    std::string title;
    bool activated = false;
};

struct Toplevel {
    zwlr_foreign_toplevel_handle_v1* handle = nullptr;
    std::uint64_t id = 0;
    ToplevelState state;
    ToplevelState pending;
};

bool containsActivated(const wl_array* states) {
    const std::size_t count = states->size / sizeof(std::uint32_t);
    for (std::size_t index = 0; index < count; ++index) {
        std::uint32_t state = 0;
        std::memcpy(&state, static_cast<const char*>(states->data) + index * sizeof(state), sizeof(state));
        if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
            return true;
        }
    }
    return false;
}

// The compositor's list of toplevels on Lookout's own connection to the session's display, read on Qt's loop
// whenever the display's socket has events. The protocol names no process: the window is given by app id.
class ForeignToplevels {
public:
    ~ForeignToplevels() {
        for (auto& [handle, toplevel] : m_toplevels) {
            zwlr_foreign_toplevel_handle_v1_destroy(handle);
        }
        if (m_manager != nullptr) {
            zwlr_foreign_toplevel_manager_v1_destroy(m_manager);
        }
        if (m_registry != nullptr) {
            wl_registry_destroy(m_registry);
        }
        m_notifier.reset();
        if (m_display != nullptr) {
            wl_display_disconnect(m_display);
        }
    }

    std::string start(const std::string& displayName) {
        if (displayName.empty()) {
            return "WAYLAND_DISPLAY is not set";
        }
        m_display = wl_display_connect(displayName.c_str());
        if (m_display == nullptr) {
            return "cannot connect to the Wayland display " + displayName;
        }
        m_registry = wl_display_get_registry(m_display);
        wl_registry_add_listener(m_registry, &REGISTRY_LISTENER, this);
        if (wl_display_roundtrip(m_display) < 0) {
            return "the Wayland display did not answer";
        }
        if (m_manager == nullptr) {
            return "the compositor does not offer zwlr_foreign_toplevel_manager_v1";
        }
        if (wl_display_roundtrip(m_display) < 0) {
            return "the Wayland display did not list its windows";
        }
        m_notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
        return {};
    }

    const Toplevel* active() const {
        const auto found = m_toplevels.find(m_active);
        return found != m_toplevels.end() ? &found->second : nullptr;
    }

    std::optional<std::string> lostReason() const {
        return m_lost ? std::optional<std::string>("the connection to the Wayland display closed") : std::nullopt;
    }

    void request(std::uint64_t id, void (*send)(zwlr_foreign_toplevel_handle_v1*)) {
        const Toplevel* toplevel = active();
        if (toplevel != nullptr && toplevel->id == id && !m_lost) {
            send(toplevel->handle);
            wl_display_flush(m_display);
        }
    }

private:
    void readEvents() {
        while (wl_display_prepare_read(m_display) != 0) {
            if (wl_display_dispatch_pending(m_display) < 0) {
                return lose();
            }
        }
        if (wl_display_read_events(m_display) < 0 || wl_display_dispatch_pending(m_display) < 0) {
            return lose();
        }
        wl_display_flush(m_display);
    }

    void lose() {
        m_lost = true;
        m_active = nullptr;
        m_notifier->setEnabled(false);
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<ForeignToplevels*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0 &&
            self->m_manager == nullptr) {
            self->m_manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(wl_registry_bind(
                registry, name, &zwlr_foreign_toplevel_manager_v1_interface, std::min(version, MANAGER_VERSION)));
            zwlr_foreign_toplevel_manager_v1_add_listener(self->m_manager, &MANAGER_LISTENER, self);
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}

    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<ForeignToplevels*>(data);
        self->m_toplevels[handle] = Toplevel{handle, ++self->m_lastId, {}, {}};
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &HANDLE_LISTENER, self);
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1* manager) {
        auto* self = static_cast<ForeignToplevels*>(data);
        zwlr_foreign_toplevel_manager_v1_destroy(manager);
        self->m_manager = nullptr;
    }

    static Toplevel& of(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        return static_cast<ForeignToplevels*>(data)->m_toplevels[handle];
    }
    static void title(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        of(data, handle).pending.title = reportedText(text);
    }
    static void appId(void* data, zwlr_foreign_toplevel_handle_v1* handle, const char* text) {
        of(data, handle).pending.appId = reportedText(text);
    }
    static void outputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void outputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
        of(data, handle).pending.activated = containsActivated(states);
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<ForeignToplevels*>(data);
        Toplevel& toplevel = self->m_toplevels[handle];
        toplevel.state = toplevel.pending;
        if (toplevel.state.activated) {
            self->m_active = handle;
        } else if (self->m_active == handle) {
            self->m_active = nullptr;
        }
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<ForeignToplevels*>(data);
        if (self->m_active == handle) {
            self->m_active = nullptr;
        }
        self->m_toplevels.erase(handle);
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
    }
    static void parent(void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {}

    static constexpr wl_registry_listener REGISTRY_LISTENER{&global, &globalRemove};
    static constexpr zwlr_foreign_toplevel_manager_v1_listener MANAGER_LISTENER{&toplevel, &finished};
    static constexpr zwlr_foreign_toplevel_handle_v1_listener HANDLE_LISTENER{
        &title, &appId, &outputEnter, &outputLeave, &state, &done, &closed, &parent};

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    zwlr_foreign_toplevel_manager_v1* m_manager = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<zwlr_foreign_toplevel_handle_v1*, Toplevel> m_toplevels;
    zwlr_foreign_toplevel_handle_v1* m_active = nullptr;
    std::uint64_t m_lastId = 0;
    bool m_lost = false;
};

class ForeignToplevelForeground final : public Foreground {
public:
    explicit ForeignToplevelForeground(std::shared_ptr<ForeignToplevels> toplevels)
        : m_toplevels(std::move(toplevels)) {}
    std::optional<ForegroundWindow> foregroundWindow() override {
        const Toplevel* active = m_toplevels->active();
        if (active == nullptr) {
            return std::nullopt;
        }
        return ForegroundWindow{active->id, 0, active->state.appId, active->state.title};
    }
    std::optional<std::string> unavailableReason() override { return m_toplevels->lostReason(); }

private:
    std::shared_ptr<ForeignToplevels> m_toplevels;
};

// The compositor decides whether a toplevel may be maximised or minimised; the requests are sent either
// way, and a compositor that ignores them (sway does) leaves the window as it is. The protocol can
// activate a toplevel, but a program's message-bus window names none, so BringToFront does nothing.
class ForeignToplevelWindowCommands final : public WindowCommands {
public:
    explicit ForeignToplevelWindowCommands(std::shared_ptr<ForeignToplevels> toplevels)
        : m_toplevels(std::move(toplevels)) {}
    std::optional<ForegroundInfo> GetForegroundWindow() override {
        const Toplevel* active = m_toplevels->active();
        if (active == nullptr) {
            return std::nullopt;
        }
        return ForegroundInfo{active->id, WS_MAXIMIZEBOX | WS_MINIMIZEBOX, false};
    }
    void SendSysCommand(std::uint64_t window, std::uint32_t command) override {
        if (command == SC_MAXIMIZE) {
            m_toplevels->request(window, &zwlr_foreign_toplevel_handle_v1_set_maximized);
        } else if (command == SC_MINIMIZE) {
            m_toplevels->request(window, &zwlr_foreign_toplevel_handle_v1_set_minimized);
        }
    }
    void BringToFront(std::uint64_t) override {}

private:
    std::shared_ptr<ForeignToplevels> m_toplevels;
};

} // namespace

CompositorPorts createForeignToplevelPorts(const std::string& waylandDisplay) {
    CompositorPorts ports;
    auto toplevels = std::make_shared<ForeignToplevels>();
    if (const std::string refusal = toplevels->start(waylandDisplay); !refusal.empty()) {
        ports.failure = refusal;
        return ports;
    }
    ports.foreground = std::make_unique<ForeignToplevelForeground>(toplevels);
    ports.windowCommands = std::make_unique<ForeignToplevelWindowCommands>(toplevels);
    ports.served = "wlroots foreign-toplevel protocol (app ids only)";
    return ports;
}

} // namespace vexa::platform
