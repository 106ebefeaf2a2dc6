#pragma once

// An in-process device for tests: it answers like the keyboard's driver at its simplest (it keeps
// the handed semaphore, releases it once per delivered word and answers reads oldest first) and records
// every request it receives, so a test can check exactly what an opener sent.

#include "platform/device/device.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vexa::platform {

class Semaphore;

struct FakeRequest {
    std::uint32_t code;
    std::vector<std::uint8_t> input;
    std::size_t outputSize;

    bool operator==(const FakeRequest&) const = default;
};

class FakeDeviceProvider final : public DeviceProvider {
public:
    // Whether the device exists; it does from the start. Taking it away breaks the open device too.
    void setPresent(bool present);
    bool present() const;
    // Requests with this code are refused from now on.
    void refuse(std::uint32_t code);
    // What IOCTL_GET_KEYBOARD answers from now on; empty at first.
    void setKeyboardName(std::string name);

    // Queues an event word for reading and releases the semaphore handed over last; false when no
    // semaphore was handed over or its release was refused.
    bool deliver(std::uint32_t word);
    // The same through the ring of the semaphore's page, as the driver does when the page carries one;
    // false when there is no ring or it is full.
    bool deliverInRing(std::uint32_t word);

    std::vector<FakeRequest> requests() const;
    void clearRequests();
    // How many opens succeeded.
    int openCount() const;

    std::shared_ptr<Device> open(std::string_view path) override;

private:
    friend class FakeDevice;
    bool handle(std::uint32_t code, std::span<const std::uint8_t> input, std::span<std::uint8_t> output,
                std::uint32_t* returned);
    void closed();

    mutable std::mutex m_mutex;
    bool m_present = true;
    bool m_isOpen = false;
    int m_openCount = 0;
    std::set<std::uint32_t> m_refused;
    std::string m_keyboardName;
    std::vector<FakeRequest> m_requests;
    std::deque<std::uint32_t> m_words;
    std::shared_ptr<Semaphore> m_semaphore;
    std::shared_ptr<Semaphore> m_ringWriter; // the driver's side of the semaphore's page
};

} // namespace vexa::platform
