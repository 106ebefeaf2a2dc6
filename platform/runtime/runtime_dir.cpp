#include "platform/runtime/runtime_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vexa::platform {

PrivateFolder runtimeFolder(std::string_view subfolder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Each folder of the chain is checked before anything is made inside it.
    std::vector<std::filesystem::path> chain;
    // The session's folder must be an absolute path; a relative one is ignored like a missing one.
    if (runtime != nullptr && *runtime == '/') {
        chain.push_back(std::filesystem::path(runtime) / "vexa");
    } else {
        // Without a session runtime folder, a private folder of our own in the temporary folder.
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) {
            return {std::nullopt, "there is no temporary folder for the runtime folder: " + error.message()};
        }
        chain.push_back(temporary / ("vexa-" + std::to_string(geteuid())));
        chain.push_back(chain.back() / "vexa");
    }
    if (!subfolder.empty()) {
        chain.push_back(chain.back() / subfolder);
    }
    for (const std::filesystem::path& folder : chain) {
        if (std::string problem = ensurePrivateFolder(folder, "the runtime folder", FolderLink::Refused);
            !problem.empty()) {
            return {std::nullopt, std::move(problem)};
        }
    }
    return {chain.back(), {}};
}

std::optional<std::filesystem::path> runtimeDirectory() {
    return runtimeFolder().path;
}

} // namespace vexa::platform
