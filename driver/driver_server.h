#pragma once

// The driver's sockets: the device socket that openers of "\\.\StandardVexa" connect to, and the control
// socket of the simulated keyboard. One thread serves both in a poll loop; peers of another user are
// turned away on both.

#include "driver/driver_core.h"
#include "platform/device/owned_fd.h"
#include "platform/mutex/named_mutex.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vexa::driver {

// More work for the driver's loop besides its sockets: the real keyboard it holds.
class ServedPart {
public:
    virtual ~ServedPart() = default;
    // The descriptors to wait on for reading; they may change after every serve.
    virtual std::vector<int> descriptors() const = 0;
    // One of them is readable (or hung up). A descriptor of an earlier call may come once more after the
    // part closed it, so serving an unknown or idle descriptor must do nothing.
    virtual void serve(int descriptor) = 0;
    // The part asks the driver to end.
    virtual bool endRequested() const = 0;
    // The driver ends: every key the part holds is let go now, while the releases can still be read.
    virtual void end() = 0;
};

class DriverServer {
public:
    explicit DriverServer(DriverCore& core);
    ~DriverServer();
    DriverServer(const DriverServer&) = delete;
    DriverServer& operator=(const DriverServer&) = delete;

    // Takes the driver's lock in the runtime folder, held for the server's life, then binds both sockets.
    // The device socket is moved into place only once it listens, so an opener that sees it appear can
    // connect at once. False with a message when another driver holds the lock: the sockets are its.
    bool start(std::string& error);

    // The loop serves `part` too, until a part asks for the end. Parts are served and ended in the order
    // they were given.
    void serveAlso(ServedPart& part) { m_parts.push_back(&part); }

    // Serves until SIGINT or SIGTERM, or the part's end; 0 then. On its way out every key still down is
    // let go and the opener of the device gets the releases before the server stops answering.
    int run();

private:
    struct ControlClient {
        platform::OwnedFd socket;
        std::string input;
    };

    int serve();
    bool partAskedForEnd() const;
    void deliverLastWords();
    void acceptDevice();
    void acceptControl();
    void serveDevice();
    void serveControl(int fd);
    void dropHungUpHolder();
    void closeDevice();

    DriverCore& m_core;
    std::vector<ServedPart*> m_parts;
    // Before the descriptors, so that it is let go after them: the sockets go while it is still held.
    std::unique_ptr<platform::NamedMutex> m_lock;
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
