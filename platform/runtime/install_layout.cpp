#include "platform/runtime/install_layout.h"

#include <cstdlib>
#include <iterator>
#include <system_error>

namespace vexa::platform {

InstallLayout layoutUnder(const std::filesystem::path& root) {
    return {(root / VEXA_INSTALL_BINDIR).lexically_normal(), (root / VEXA_INSTALL_LIBDIR).lexically_normal(),
            (root / VEXA_INSTALL_DATADIR).lexically_normal()};
}

std::filesystem::path rootOfProgramFolder(const std::filesystem::path& programFolder) {
    std::filesystem::path root = programFolder.lexically_normal();
    if (!root.has_filename()) {
        root = root.parent_path();
    }
    const std::filesystem::path programs(VEXA_INSTALL_BINDIR);
    for (auto depth = std::distance(programs.begin(), programs.end()); depth > 0; --depth) {
        root = root.parent_path();
    }
    return root;
}

InstallLayout installLayout() {
    const char* prefix = std::getenv("VEXA_PREFIX");
    if (prefix != nullptr && *prefix != '\0') {
        return layoutUnder(prefix);
    }
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return layoutUnder(rootOfProgramFolder(executable.parent_path()));
}

} // namespace vexa::platform
