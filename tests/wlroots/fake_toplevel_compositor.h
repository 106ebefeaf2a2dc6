#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct wl_client;
struct wl_display;
struct wl_resource;

namespace vexa::test {

// A Wayland display that offers nothing but the foreign-toplevel manager, with toplevels the test
// describes, and that writes down every request made of them. Runs on its own thread; the socket is made
// in XDG_RUNTIME_DIR.
class FakeToplevelCompositor {
public:
    // `managerVersion` 0 offers no manager at all.
    explicit FakeToplevelCompositor(unsigned managerVersion = 3);
    ~FakeToplevelCompositor();
    FakeToplevelCompositor(const FakeToplevelCompositor&) = delete;
    FakeToplevelCompositor& operator=(const FakeToplevelCompositor&) = delete;

    const std::string& socketName() const { return m_socketName; }

    // Each call returns once the compositor has sent its events.
    int addToplevel(const std::string& appId, const std::string& title, bool activated);
    void activate(int toplevel);
    void close(int toplevel);

    // "set_maximized 1", "set_minimized 0", ... in the order they came.
    std::vector<std::string> requests();

    struct Toplevel {
        std::string appId;
        std::string title;
        bool activated = false;
        bool closed = false;
        std::vector<wl_resource*> handles;
    };
    struct HandleData {
        FakeToplevelCompositor* compositor;
        int toplevel;
    };

    void record(const HandleData& data, const char* request);
    void bindManager(wl_client* client, unsigned version, unsigned id);
    // A resource the client destroyed, or whose client went, is sent nothing more.
    void forgetHandle(wl_resource* handle);
    void forgetManager(wl_resource* manager);

private:
    void serve();
    void onServer(const std::function<void()>& action);
    wl_resource* makeHandle(wl_resource* manager, int toplevel);
    void sendDescription(wl_resource* handle, const Toplevel& toplevel);

    wl_display* m_display = nullptr;
    std::string m_socketName;
    std::vector<Toplevel> m_toplevels;
    std::vector<wl_resource*> m_managers;
    std::deque<HandleData> m_handleData;
    std::vector<std::string> m_requests;

    std::mutex m_mutex;
    std::condition_variable m_done;
    std::vector<std::function<void()>> m_actions;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vexa::test
