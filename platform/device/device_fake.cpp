#include "platform/device/device_fake.h"

#include "platform/device/control_codes.h"
#include "platform/device/semaphore.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace vexa::platform {

class FakeDevice final : public Device {
public:
    explicit FakeDevice(FakeDeviceProvider& provider) : m_provider(provider) {}
    ~FakeDevice() override { close(); }

    bool control(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                 std::uint32_t* returned) override {
        return !m_closed.load() && m_provider.handle(code, input, output, returned);
    }

    void close() override {
        // The exchange lets closed() run once per device. The destructor calls close() again, and
        // a second closed() would wipe the state of a device opened since.
        if (!m_closed.exchange(true)) {
            m_provider.closed();
        }
    }

    bool connected() const override { return !m_closed.load() && m_provider.present(); }

private:
    FakeDeviceProvider& m_provider;
    std::atomic<bool> m_closed{false};
};

void FakeDeviceProvider::setPresent(bool present) {
    std::lock_guard lock(m_mutex);
    m_present = present;
}

bool FakeDeviceProvider::present() const {
    std::lock_guard lock(m_mutex);
    return m_present;
}

void FakeDeviceProvider::refuse(std::uint32_t code) {
    std::lock_guard lock(m_mutex);
    m_refused.insert(code);
}

void FakeDeviceProvider::setKeyboardName(std::string name) {
    std::lock_guard lock(m_mutex);
    m_keyboardName = std::move(name);
}

bool FakeDeviceProvider::deliver(std::uint32_t word) {
    std::lock_guard lock(m_mutex);
    // The release comes before the word is queued, so a refused release leaves no word behind. A
    // reader woken by it still finds the word, because handle() waits for the mutex held here.
    if (!m_semaphore || !m_semaphore->release()) {
        return false;
    }
    m_words.push_back(word);
    return true;
}

bool FakeDeviceProvider::deliverInRing(std::uint32_t word) {
    std::lock_guard lock(m_mutex);
    if (m_semaphore && !m_ringWriter) {
        m_ringWriter = Semaphore::adopt(OwnedFd(dup(m_semaphore->descriptor())));
    }
    return m_ringWriter && m_ringWriter->putWord(word) && m_ringWriter->release();
}

std::vector<FakeRequest> FakeDeviceProvider::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeDeviceProvider::clearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

int FakeDeviceProvider::openCount() const {
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

std::shared_ptr<Device> FakeDeviceProvider::open(std::string_view path) {
    std::lock_guard lock(m_mutex);
    if (!m_present || m_isOpen || path != VEXA_DEVICE_PATH) {
        return nullptr;
    }
    m_isOpen = true;
    ++m_openCount;
    return std::make_shared<FakeDevice>(*this);
}

bool FakeDeviceProvider::handle(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                                std::uint32_t* returned) {
    std::lock_guard lock(m_mutex);
    if (!m_present) {
        return false;
    }
    m_requests.push_back({code, {input.begin(), input.end()}, output.size()});
    if (m_refused.contains(code)) {
        return false;
    }
    if (code == IOCTL_SET_SEMAPHORE && input.size() == SEMAPHORE_HANDLE_SIZE) {
        std::uint32_t handle = 0;
        std::memcpy(&handle, input.data(), sizeof(handle));
        m_semaphore = Semaphore::fromHandle(handle);
        return m_semaphore != nullptr;
    }
    if (code == IOCTL_GET_KEYBOARD && output.size() == KEYBOARD_NAME_SIZE && m_keyboardName.size() < output.size()) {
        std::fill(output.begin(), output.end(), std::uint8_t{0});
        std::copy(m_keyboardName.begin(), m_keyboardName.end(), output.begin());
        if (returned != nullptr) {
            *returned = KEYBOARD_NAME_SIZE;
        }
        return true;
    }
    if (code == IOCTL_READ_KEY && output.size() == EVENT_WORD_SIZE) {
        if (m_words.empty()) {
            return false;
        }
        const std::uint32_t word = m_words.front();
        m_words.pop_front();
        std::memcpy(output.data(), &word, sizeof(word));
        if (returned != nullptr) {
            *returned = sizeof(word);
        }
        return true;
    }
    return true;
}

void FakeDeviceProvider::closed() {
    std::lock_guard lock(m_mutex);
    m_isOpen = false;
    m_semaphore.reset();
    m_ringWriter.reset();
    m_words.clear();
}

} // namespace vexa::platform
