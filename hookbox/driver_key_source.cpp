#include "hookbox/driver_key_source.h"

#include "hookbox/key_mapping.h"
#include "platform/device/key_capture.h"

#include <sys/socket.h>

#include <cerrno>

namespace vexa::hookbox {

// The driver is asked once here, so that a program whose driver holds no keyboard chooses another
// source from the start; the connection of the question is not kept, as keys would flow on it.
std::unique_ptr<DriverKeySource> DriverKeySource::open(KeySink sink, FallbackSource fallback, std::string& problem) {
    if (!platform::capture::connect(problem).valid()) {
        return nullptr;
    }
    return std::unique_ptr<DriverKeySource>(new DriverKeySource(std::move(sink), std::move(fallback)));
}

DriverKeySource::DriverKeySource(KeySink sink, FallbackSource fallback)
    : m_sink(std::move(sink)), m_makeFallback(std::move(fallback)), m_layout(platform::createCurrentKeyLayout()) {}

DriverKeySource::~DriverKeySource() {
    disconnect();
}

void DriverKeySource::setEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (!enabled) {
        disconnect();
        useFallback(false);
    } else if (!connect()) {
        useFallback(true);
    }
}

bool DriverKeySource::connect() {
    std::string problem;
    m_connection = platform::capture::connect(problem);
    if (!m_connection.valid()) {
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_connection.get(), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readWords(); });
    return true;
}

// The notifier is only stopped: this may run from its own signal. The next connection replaces it.
void DriverKeySource::disconnect() {
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
    m_connection.reset();
}

void DriverKeySource::readWords() {
    std::uint32_t word = 0;
    ssize_t received = 0;
    while ((received = recv(m_connection.get(), &word, sizeof(word), MSG_DONTWAIT)) == sizeof(word)) {
        const auto key = static_cast<std::uint16_t>(word & platform::capture::KEY_CODE_MASK);
        if (const auto vk = virtualKeyOfLinuxKey(*m_layout, key)) {
            m_sink(*vk, (word & platform::capture::KEY_RELEASED) != 0);
        }
    }
    if (received >= 0 || (errno != EAGAIN && errno != EINTR)) {
        // The driver let its keyboard go or ended: the keys the desktop shows are all there are now.
        disconnect();
        useFallback(true);
    }
}

void DriverKeySource::useFallback(bool enabled) {
    if (enabled && !m_fallback) {
        m_fallback = m_makeFallback();
    }
    if (m_fallback) {
        m_fallback->setEnabled(enabled);
    }
}

} // namespace vexa::hookbox
