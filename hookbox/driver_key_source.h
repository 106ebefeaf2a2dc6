#pragma once

// Keys from the driver's key capture (platform/device/key_capture.h): every key of the real keyboard the
// driver has taken, whichever program has the focus and whatever the desktop, Wayland included, while
// the desktop keeps all of them. The connection is open only while the source is enabled, so the driver
// sends nothing otherwise. A key is named as a raw X key is, by what it types in the current layout
// (platform/keys), read when the source is made; the keyboard repeats held keys itself. Where the driver cannot be had
// when capture starts, or lets its keyboard go meanwhile, the fallback source captures instead until the next start.

#include "hookbox/key_source.h"
#include "platform/device/owned_fd.h"
#include "platform/keys/key_layout.h"

#include <QSocketNotifier>

#include <memory>
#include <string>

namespace vexa::hookbox {

class DriverKeySource final : public KeySource {
public:
    using FallbackSource = std::function<std::unique_ptr<KeySource>()>;

    // Null, with the reason in `problem`, when no driver offers the keys of a keyboard it holds.
    static std::unique_ptr<DriverKeySource> open(KeySink sink, FallbackSource fallback, std::string& problem);
    ~DriverKeySource() override;
    DriverKeySource(const DriverKeySource&) = delete;
    DriverKeySource& operator=(const DriverKeySource&) = delete;

    void setEnabled(bool enabled) override;

private:
    DriverKeySource(KeySink sink, FallbackSource fallback);

    bool connect();
    void disconnect();
    void readWords();
    void useFallback(bool enabled);

    KeySink m_sink;
    FallbackSource m_makeFallback;
    std::unique_ptr<KeySource> m_fallback; // made the first time it is needed
    std::unique_ptr<platform::KeyLayout> m_layout;
    platform::OwnedFd m_connection;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_enabled = false;
};

} // namespace vexa::hookbox
