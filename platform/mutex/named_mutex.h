#pragma once

// A named mutex for "one instance per session": an exclusive lock on a file in the runtime folder.
// The kernel drops the lock with the last descriptor, so a program that crashes leaves none behind.

#include <string>
#include <string_view>

namespace vexa::platform {

class NamedMutex {
public:
    // Takes the mutex `name` (letters, digits, '_', '-' and '.'). When another holder has it already,
    // alreadyExisted() is true and nothing is held.
    explicit NamedMutex(std::string_view name);
    ~NamedMutex();
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    bool held() const { return m_fd >= 0; }
    bool alreadyExisted() const { return m_alreadyExisted; }

private:
    int m_fd = -1;
    bool m_alreadyExisted = false;
};

} // namespace vexa::platform
