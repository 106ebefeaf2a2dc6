#pragma once

#include <sys/types.h>

#include <string>

namespace vexa::test {

// An Xvfb server of the test's own, on a display number the server picks itself so that parallel
// tests never collide. Stopped when the object goes.
class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    static bool installed();

    // Empty on success, else why the server did not come up. `screen` is Xvfb's WxHxD.
    std::string start(const std::string& screen = "640x480x24");
    const std::string& displayName() const { return m_displayName; }

private:
    pid_t m_pid = -1;
    std::string m_displayName;
};

} // namespace vexa::test
