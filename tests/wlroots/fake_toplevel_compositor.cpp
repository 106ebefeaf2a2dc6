/*
 * Plays a Wayland compositor that offers the wlr foreign-toplevel protocol, so a client can be
 * tested without a real one. One thread runs the display; the public calls hand it closures
 * through onServer and block until these have run, which keeps libwayland and the window lists on
 * that thread. Clients' requests are recorded as text rather than carried out: an "activate"
 * request changes no state until the test itself calls activate().
 */
#include "tests/wlroots/fake_toplevel_compositor.h"

#include "wlr-foreign-toplevel-management-unstable-v1-server-protocol.h"

#include <wayland-server.h>

#include <algorithm>
#include <cstdint>

namespace vexa::test {

namespace {

// The user data is the address of an element of m_handleData, set in makeHandle, so that container
// must not move its elements when it grows.
FakeToplevelCompositor::HandleData& dataOf(wl_resource* handle) {
    return *static_cast<FakeToplevelCompositor::HandleData*>(wl_resource_get_user_data(handle));
}

template <const char* Name>
void recorded(wl_client*, wl_resource* handle) {
    FakeToplevelCompositor::HandleData& data = dataOf(handle);
    data.compositor->record(data, Name);
}

// Named arrays with static storage, because a string literal cannot be a template argument.
constexpr char SET_MAXIMIZED[] = "set_maximized";
constexpr char UNSET_MAXIMIZED[] = "unset_maximized";
constexpr char SET_MINIMIZED[] = "set_minimized";
constexpr char UNSET_MINIMIZED[] = "unset_minimized";
constexpr char CLOSE[] = "close";
constexpr char UNSET_FULLSCREEN[] = "unset_fullscreen";

void activate(wl_client*, wl_resource* handle, wl_resource*) {
    dataOf(handle).compositor->record(dataOf(handle), "activate");
}
void setRectangle(wl_client*, wl_resource* handle, wl_resource*, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t) {
    dataOf(handle).compositor->record(dataOf(handle), "set_rectangle");
}
// Destroying the resource runs handleGone, which takes the handle off its window's list.
void destroyHandle(wl_client*, wl_resource* handle) {
    wl_resource_destroy(handle);
}
void setFullscreen(wl_client*, wl_resource* handle, wl_resource*) {
    dataOf(handle).compositor->record(dataOf(handle), "set_fullscreen");
}

// The entries are positional and must follow the protocol's request order. Several share one
// signature, so swapping them would still compile and record the wrong names.
const struct zwlr_foreign_toplevel_handle_v1_interface HANDLE_REQUESTS {
    &recorded<SET_MAXIMIZED>, &recorded<UNSET_MAXIMIZED>, &recorded<SET_MINIMIZED>, &recorded<UNSET_MINIMIZED>,
        &activate, &recorded<CLOSE>, &setRectangle, &destroyHandle, &setFullscreen, &recorded<UNSET_FULLSCREEN>
};

// After the destroy, managerGone drops the manager from m_managers, so windows added later are not
// announced to it.
void stopManager(wl_client*, wl_resource* manager) {
    zwlr_foreign_toplevel_manager_v1_send_finished(manager);
    wl_resource_destroy(manager);
}

const struct zwlr_foreign_toplevel_manager_v1_interface MANAGER_REQUESTS { &stopManager };

// libwayland calls this however the resource ends, whether by the client's request or by its
// disconnecting.
void handleGone(wl_resource* handle) {
    dataOf(handle).compositor->forgetHandle(handle);
}

void managerGone(wl_resource* manager) {
    static_cast<FakeToplevelCompositor*>(wl_resource_get_user_data(manager))->forgetManager(manager);
}

void bindManager(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
    static_cast<FakeToplevelCompositor*>(data)->bindManager(client, version, id);
}

// An inactive window is sent an empty array, as this protocol lists only the states that hold. The
// caller must send "done" afterwards for the client to apply the change.
void sendState(wl_resource* handle, bool activated) {
    wl_array states;
    wl_array_init(&states);
    if (activated) {
        auto* state = static_cast<std::uint32_t*>(wl_array_add(&states, sizeof(std::uint32_t)));
        *state = ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED;
    }
    zwlr_foreign_toplevel_handle_v1_send_state(handle, &states);
    wl_array_release(&states);
}

} // namespace

FakeToplevelCompositor::FakeToplevelCompositor(unsigned managerVersion) {
    m_display = wl_display_create();
    if (const char* name = wl_display_add_socket_auto(m_display)) {
        m_socketName = name;
    }
    // Version 0 leaves the global out, so clients see a compositor without this protocol.
    if (managerVersion > 0) {
        // The qualified name is needed: inside the class, a plain bindManager would find the
        // member function instead of the callback.
        wl_global_create(m_display, &zwlr_foreign_toplevel_manager_v1_interface, static_cast<int>(managerVersion), this,
                         &vexa::test::bindManager);
    }
    m_thread = std::thread([this] { serve(); });
}

// The join comes first, so the display is torn down with no other thread using it. Destroying the
// clients still runs managerGone and handleGone, which use the members; wl_display_destroy does
// not destroy clients itself.
FakeToplevelCompositor::~FakeToplevelCompositor() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_thread.join();
    wl_display_destroy_clients(m_display);
    wl_display_destroy(m_display);
}

void FakeToplevelCompositor::serve() {
    wl_event_loop* loop = wl_display_get_event_loop(m_display);
    for (;;) {
        std::vector<std::function<void()>> actions;
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopping) {
                return;
            }
            // The queue is taken under the lock but run without it, so an action may take its time
            // without blocking other callers from queueing.
            actions.swap(m_actions);
        }
        for (const auto& action : actions) {
            action();
        }
        // Flushing comes before notify_all, so the events an action queued are written out before
        // its caller is woken.
        wl_display_flush_clients(m_display);
        if (!actions.empty()) {
            const std::lock_guard lock(m_mutex);
            m_done.notify_all();
        }
        // Nothing interrupts this wait when an action is queued, so an action may sit for up to
        // about 10 ms on an idle display.
        wl_event_loop_dispatch(loop, 10);
    }
}

// The closure refers to the caller's stack, which holds because the caller waits for it to finish.
// Calling this from the server thread, say from within another action, would deadlock, as the
// thread would wait for itself.
void FakeToplevelCompositor::onServer(const std::function<void()>& action) {
    std::unique_lock lock(m_mutex);
    bool finished = false;
    m_actions.emplace_back([&] {
        action();
        finished = true;
    });
    m_done.wait(lock, [&] { return finished; });
}

void FakeToplevelCompositor::bindManager(wl_client* client, unsigned version, unsigned id) {
    wl_resource* manager =
        wl_resource_create(client, &zwlr_foreign_toplevel_manager_v1_interface, static_cast<int>(version), id);
    wl_resource_set_implementation(manager, &MANAGER_REQUESTS, this, &managerGone);
    m_managers.push_back(manager);
    // A client that binds late is told of the windows already open. With windows 0, 1 and 2 and
    // window 1 closed, it gets handles for 0 and 2.
    for (std::size_t index = 0; index < m_toplevels.size(); ++index) {
        if (!m_toplevels[index].closed) {
            makeHandle(manager, static_cast<int>(index));
        }
    }
}

// Id 0 lets libwayland choose a server-side id. The toplevel event must precede the description,
// because it is what introduces the new handle to the client.
wl_resource* FakeToplevelCompositor::makeHandle(wl_resource* manager, int toplevel) {
    wl_resource* handle =
        wl_resource_create(wl_resource_get_client(manager), &zwlr_foreign_toplevel_handle_v1_interface,
                           wl_resource_get_version(manager), 0);
    m_handleData.push_back({this, toplevel});
    wl_resource_set_implementation(handle, &HANDLE_REQUESTS, &m_handleData.back(), &handleGone);
    m_toplevels[static_cast<std::size_t>(toplevel)].handles.push_back(handle);
    zwlr_foreign_toplevel_manager_v1_send_toplevel(manager, handle);
    sendDescription(handle, m_toplevels[static_cast<std::size_t>(toplevel)]);
    return handle;
}

void FakeToplevelCompositor::sendDescription(wl_resource* handle, const Toplevel& toplevel) {
    zwlr_foreign_toplevel_handle_v1_send_app_id(handle, toplevel.appId.c_str());
    zwlr_foreign_toplevel_handle_v1_send_title(handle, toplevel.title.c_str());
    sendState(handle, toplevel.activated);
    zwlr_foreign_toplevel_handle_v1_send_done(handle);
}

// Returns the window's position in m_toplevels: 0 for the first, 1 for the second. Adding an
// activated window leaves the flags of the others as they are.
int FakeToplevelCompositor::addToplevel(const std::string& appId, const std::string& title, bool activated) {
    int index = 0;
    onServer([&] {
        index = static_cast<int>(m_toplevels.size());
        m_toplevels.push_back({appId, title, activated, false, {}});
        for (wl_resource* manager : m_managers) {
            makeHandle(manager, index);
        }
    });
    return index;
}

// Every open window's state is sent again, changed or not. An index that matches no window, such
// as -1, deactivates them all.
void FakeToplevelCompositor::activate(int toplevel) {
    onServer([&] {
        for (std::size_t index = 0; index < m_toplevels.size(); ++index) {
            Toplevel& each = m_toplevels[index];
            each.activated = static_cast<int>(index) == toplevel;
            for (wl_resource* handle : each.handles) {
                sendState(handle, each.activated);
                zwlr_foreign_toplevel_handle_v1_send_done(handle);
            }
        }
    });
}

// The entry stays in m_toplevels, so the other indices remain valid. The handle resources live on
// until the client destroys them, and forgetHandle then finds nothing to erase.
void FakeToplevelCompositor::close(int toplevel) {
    onServer([&] {
        Toplevel& closed = m_toplevels[static_cast<std::size_t>(toplevel)];
        closed.closed = true;
        for (wl_resource* handle : closed.handles) {
            zwlr_foreign_toplevel_handle_v1_send_closed(handle);
        }
        closed.handles.clear();
    });
}

void FakeToplevelCompositor::forgetHandle(wl_resource* handle) {
    std::erase(m_toplevels[static_cast<std::size_t>(dataOf(handle).toplevel)].handles, handle);
}

void FakeToplevelCompositor::forgetManager(wl_resource* manager) {
    std::erase(m_managers, manager);
}

void FakeToplevelCompositor::record(const HandleData& data, const char* request) {
    m_requests.push_back(std::string(request) + " " + std::to_string(data.toplevel));
}

// Copied on the server thread, where record() appends. It holds entries such as "close 1" for
// requests already dispatched; one still in a client's socket is not included.
std::vector<std::string> FakeToplevelCompositor::requests() {
    std::vector<std::string> copy;
    onServer([&] { copy = m_requests; });
    return copy;
}

} // namespace vexa::test
