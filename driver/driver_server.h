#pragma once

// The driver's sockets: the device socket that openers of "\\.\StandardVexa" connect to, and the control
// socket of the simulated keyboard. One thread serves both in a poll loop; peers of another user are
// turned away on both.

#include "driver/driver_core.h"
#include "platform/device/owned_fd.h"

#include <filesystem>
#include <map>
#include <string>

namespace vexa::driver {

class DriverServer {
public:
    explicit DriverServer(DriverCore& core);
    ~DriverServer();
    DriverServer(const DriverServer&) = delete;
    DriverServer& operator=(const DriverServer&) = delete;

    // Binds both sockets. The device socket is moved into place only once it listens, so an opener that
    // sees it appear can connect at once. False with a message when another driver serves already.
    bool start(std::string& error);

    // Serves until SIGINT or SIGTERM; 0 then.
    int run();

private:
    struct ControlClient {
        platform::OwnedFd socket;
        std::string input;
    };

    void acceptDevice();
    void acceptControl();
    void serveDevice();
    void serveControl(int fd);
    void dropHungUpHolder();
    void closeDevice();

    DriverCore& m_core;
    platform::OwnedFd m_signals;
    platform::OwnedFd m_deviceListener;
    platform::OwnedFd m_controlListener;
    platform::OwnedFd m_device; // the connection holding the device
    int m_deviceConnection = 0;
    int m_nextConnection = 1;
    std::map<int, ControlClient> m_controlClients;
    std::filesystem::path m_devicePath;
    std::filesystem::path m_controlPath;
};

} // namespace vexa::driver
