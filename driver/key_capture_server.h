#pragma once

// The driver's side of the key capture (platform/device/key_capture.h): the socket beside the device's,
// and the watchers connected to it, each sent the key words of the keyboard taken while it stays
// connected. Watchers of another user are turned away unanswered, and so is everyone while no keyboard
// is grabbed. A watcher that stops reading is dropped rather than allowed to stall the keyboard. What it
// sends is never written to the log: it is what the person types.

#include "driver/driver_server.h"
#include "driver/real_keyboard.h"
#include "platform/device/owned_fd.h"

#include <filesystem>
#include <map>
#include <string>

namespace vexa::driver {

class KeyCaptureServer final : public ServedPart, public KeyWatcher {
public:
    KeyCaptureServer() = default;
    // The socket goes with the server.
    ~KeyCaptureServer() override;
    KeyCaptureServer(const KeyCaptureServer&) = delete;
    KeyCaptureServer& operator=(const KeyCaptureServer&) = delete;

    // Listens in the device folder, watches `keyboard` and is served by `server`, which must have started
    // (it holds the driver's lock, and so the device folder's sockets). False, with the reason in `error`,
    // when the socket cannot be had; the driver then serves without the capture.
    bool offer(RealKeyboard& keyboard, DriverServer& server, std::string& error);

    std::vector<int> descriptors() const override;
    void serve(int descriptor) override;
    bool endRequested() const override { return false; }
    void end() override;

    void keyboardGrabbed() override { m_grabbed = true; }
    void keysRead(std::span<const input_event> events) override;
    void keyboardLetGo() override;

private:
    void accept();
    void serveWatcher(int fd);
    void send(std::uint32_t word);

    platform::OwnedFd m_listener;
    std::filesystem::path m_path;
    std::map<int, platform::OwnedFd> m_watchers;
    bool m_grabbed = false;
};

} // namespace vexa::driver
