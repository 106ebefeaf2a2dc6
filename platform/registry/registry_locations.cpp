/*
 * Works out where the user's and the machine's stores lie, and opens each on first use and keeps
 * it until the process ends. The user's path comes from the environment, with the password
 * database as a fallback; that store is opened for writing, the machine's only for reading.
 */
#include "platform/registry/registry.h"
#include "platform/registry/registry_privacy.h"

#include <malloc.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace vexa::platform {

namespace {

// XDG paths must be absolute; a relative one is ignored like an unset one.
std::filesystem::path absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path homeFolder() {
    std::filesystem::path home = absoluteEnvironmentPath("HOME");
    if (home.empty()) {
        // The entry lies in storage that a later getpwuid call may overwrite, so the folder is
        // copied out at once.
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "/";
    }
    return home;
}

} // namespace

std::filesystem::path userRegistryPath() {
    std::filesystem::path config = absoluteEnvironmentPath("XDG_CONFIG_HOME");
    if (config.empty()) {
        config = homeFolder() / ".config";
    }
    return config / "vexa" / "registry.sqlite3";
}

PrivateFolder userRegistryFolder() {
    const std::filesystem::path folder = userRegistryPath().parent_path();
    std::string problem = ensureStoreFolder(folder);
    return problem.empty() ? PrivateFolder{folder, {}} : PrivateFolder{std::nullopt, std::move(problem)};
}

std::filesystem::path machineRegistryPath() {
    // Unlike the XDG paths, a relative path is accepted here and depends on the working directory.
    const char* configured = std::getenv("VEXA_MACHINE_REGISTRY");
    return configured != nullptr && *configured != '\0' ? std::filesystem::path(configured)
                                                        : std::filesystem::path("/etc/vexa/registry.sqlite3");
}

Registry& userRegistry() {
    static const std::unique_ptr<Registry> registry =
        Registry::open(userRegistryPath(), Root::CurrentUser, Access::ReadWrite);
    return *registry;
}

Registry& machineRegistry() {
    static const std::unique_ptr<Registry> registry =
        Registry::open(machineRegistryPath(), Root::LocalMachine, Access::ReadOnly);
    return *registry;
}

void releaseIdleMemory() {
    // Opens a store that was not yet in use. The pages are released first, so that malloc_trim can
    // hand freed memory back to the system.
    userRegistry().releaseCachedPages();
    machineRegistry().releaseCachedPages();
    malloc_trim(0);
}

} // namespace vexa::platform
