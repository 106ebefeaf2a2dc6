/*
 * Checks Semaphore's limits, its lookup by handle value and its sharing between objects. Most
 * tests make a semaphore with create, and several call adopt on a duplicate of its descriptor to
 * get a second object over the same count, so a change made through one can be read through the
 * other. The later tests pass adopt descriptors it must refuse, and write into the shared page
 * behind the objects' backs.
 */
#include "platform/device/semaphore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <thread>

namespace vexa::platform {
namespace {

TEST(Semaphore, RefusesCountsThatMakeNoSense) {
    EXPECT_EQ(Semaphore::create(0, 0), nullptr);
    EXPECT_EQ(Semaphore::create(101, 100), nullptr);
    EXPECT_NE(Semaphore::create(100, 100), nullptr);
}

TEST(Semaphore, ReleaseBeyondTheMaximumIsRefusedAndChangesNothing) {
    auto semaphore = Semaphore::create(0, 100);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_TRUE(semaphore->release(99));
    // 99 + 2 would be 101, over the maximum of 100. The release is refused whole, not cut to the
    // one that would still fit.
    EXPECT_FALSE(semaphore->release(2));
    EXPECT_EQ(semaphore->count(), 99u);
    EXPECT_TRUE(semaphore->release());
    EXPECT_FALSE(semaphore->release());
    EXPECT_FALSE(semaphore->release(0));
    EXPECT_EQ(semaphore->count(), 100u);
    EXPECT_TRUE(semaphore->tryWait());
    EXPECT_EQ(semaphore->count(), 99u);
}

TEST(Semaphore, HandleValueNamesTheLiveSemaphoreOnly) {
    auto semaphore = Semaphore::create(0, 5);
    const std::uint32_t handle = semaphore->handleValue();
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(handle % 4, 0u);
    EXPECT_EQ(Semaphore::fromHandle(handle), semaphore);
    // Handle values are multiples of 4, so this one is well formed and still must not resolve.
    EXPECT_EQ(Semaphore::fromHandle(handle + 4), nullptr);
    // Drops the test's own reference. The lookup must not keep the semaphore alive by itself.
    semaphore.reset();
    EXPECT_EQ(Semaphore::fromHandle(handle), nullptr);
}

TEST(Semaphore, AdoptedCopySharesTheCountAndTheMaximum) {
    auto original = Semaphore::create(0, 3);
    auto adopted = Semaphore::adopt(OwnedFd(dup(original->descriptor())));
    ASSERT_NE(adopted, nullptr);
    EXPECT_EQ(adopted->maximum(), 3u);
    EXPECT_TRUE(adopted->release(3));
    EXPECT_FALSE(adopted->release());
    EXPECT_FALSE(original->release());
    EXPECT_EQ(original->count(), 3u);
}

TEST(Semaphore, ReleaseFromAnotherThreadWakesTheWaiter) {
    auto semaphore = Semaphore::create(0, 100);
    auto adopted = Semaphore::adopt(OwnedFd(dup(semaphore->descriptor())));
    std::thread waiter([&] {
        for (int i = 0; i < 1000; ++i) {
            semaphore->wait();
        }
    });
    int released = 0;
    // The 1000 releases pass through a maximum of 100, so release fails whenever the waiter lags
    // by 100. Only accepted releases are counted, which makes them match the 1000 waits and leaves
    // the count at 0.
    while (released < 1000) {
        if (adopted->release()) {
            ++released;
        } else {
            std::this_thread::yield();
        }
    }
    waiter.join();
    EXPECT_EQ(semaphore->count(), 0u);
}

TEST(Semaphore, AdoptRefusesDescriptorsThatAreNotSealedSemaphorePages) {
    EXPECT_EQ(Semaphore::adopt(OwnedFd()), nullptr);
    EXPECT_EQ(Semaphore::adopt(OwnedFd(open("/dev/null", O_RDWR | O_CLOEXEC))), nullptr);

    // Without MFD_ALLOW_SEALING a memfd takes no seals, so nothing stops its size from changing
    // later.
    OwnedFd unsealed(memfd_create("test", MFD_CLOEXEC));
    ASSERT_EQ(ftruncate(unsealed.get(), 4096), 0);
    EXPECT_EQ(Semaphore::adopt(std::move(unsealed)), nullptr);

    // Sealed and of the right size, but not holding a semaphore.
    OwnedFd blank(memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    ASSERT_EQ(ftruncate(blank.get(), 4096), 0);
    ASSERT_EQ(fcntl(blank.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL), 0);
    EXPECT_EQ(Semaphore::adopt(std::move(blank)), nullptr);
}

TEST(Semaphore, ScribbledCountMakesReleasesFailInsteadOfOverflowing) {
    auto original = Semaphore::create(0, 100);
    auto adopted = Semaphore::adopt(OwnedFd(dup(original->descriptor())));
    void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, original->descriptor(), 0);
    ASSERT_NE(page, MAP_FAILED);
    // Adding one gives 0xFFFFFFF1, which does not wrap but is far above the maximum of 100.
    static_cast<std::uint32_t*>(page)[2] = 0xFFFFFFF0; // the count
    EXPECT_FALSE(adopted->release());
    munmap(page, 4096);
}

} // namespace
} // namespace vexa::platform
