#pragma once

// A server program that a test starts for itself (an X server, a message bus) and that says on an
// inherited pipe where it can be reached once it is ready. It is killed when the object goes.

#include <string>
#include <vector>

namespace vexa::test {

class SpawnedServer {
public:
    SpawnedServer() = default;
    ~SpawnedServer();
    SpawnedServer(const SpawnedServer&) = delete;
    SpawnedServer& operator=(const SpawnedServer&) = delete;

    // True when `program` is found in PATH.
    static bool installed(const std::string& program);

    // Starts `program` with `arguments`, in which "{fd}" stands for the pipe's writing end, and waits up to
    // ten seconds for the first line on that pipe. Returns the line without its end, or empty on failure.
    std::string start(const std::string& program, std::vector<std::string> arguments);

    // Kills the server and waits for it.
    void stop();

private:
    int m_processId = 0;
};

} // namespace vexa::test
