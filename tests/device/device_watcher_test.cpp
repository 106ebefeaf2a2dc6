/*
 * Checks that DeviceWatcher calls back when a .sock file appears in or leaves the device folder.
 * The callback counts under a mutex and wakes the test, which waits for a count before its next
 * step.
 */
#include "platform/device/device.h"
#include "platform/device/device_watcher.h"
#include "tests/support/temp_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

namespace vexa::platform {
namespace {

class DeviceWatcherTest : public test::TempEnvironment {
protected:
    // Waits for at least `count` changes. The predicate is tested first, so a change that came
    // before the wait is not missed; false means ten seconds passed.
    bool waitForChanges(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_changes >= count; });
    }
    int changes() {
        std::lock_guard lock(m_mutex);
        return m_changes;
    }
    void onChange() {
        std::lock_guard lock(m_mutex);
        ++m_changes;
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_changes = 0;
};

TEST_F(DeviceWatcherTest, ReportsDeviceSocketsComingAndGoingAndNothingElse) {
    DeviceWatcher watcher([this] { onChange(); });
    ASSERT_TRUE(watcher.watching());
    const auto folder = deviceDirectory().value();
    std::ofstream(folder / "Other.binding").put('x');
    std::filesystem::remove(folder / "Other.binding");
    std::ofstream(folder / "StandardVexa.sock").put('x');
    ASSERT_TRUE(waitForChanges(1));
    const int afterArrival = changes();
    std::filesystem::remove(folder / "StandardVexa.sock");
    ASSERT_TRUE(waitForChanges(afterArrival + 1));
    std::ofstream(folder.parent_path() / "Bus.sock").put('x');
    std::ofstream(folder / "Late.sock").put('x');
    ASSERT_TRUE(waitForChanges(afterArrival + 2));
    // The exact count allows one change for the removal and one for Late.sock, so Bus.sock, one
    // folder up, must have added none.
    EXPECT_EQ(changes(), afterArrival + 2) << "sockets outside the device folder are no device";
}

} // namespace
} // namespace vexa::platform
