/*
 * Picks the source of a program's description from the file's first bytes: the version resource
 * behind an MZ signature, else the desktop entries.
 */
#include "platform/shell/executable_description.h"

#include "platform/shell/bounded_file.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/pe_image.h"
#include "platform/shell/version_info.h"
#include "platform/text/code_page.h"

namespace vexa::platform {

std::u16string executableDescription(const std::string& path, const EnvironmentLookup& environment) {
    const BoundedFile file(path);
    if (!file.isOpen()) {
        return {};
    }
    // The lambda holds file by reference, so read must not outlive this call.
    const ImageReader read = [&file](std::uint64_t offset, std::span<std::uint8_t> out) {
        return file.read(offset, out);
    };
    // An MZ file without a description does not fall back to the desktop entries.
    if (hasExecutableSignature(read)) {
        return versionFileDescription(readVersionResource(read));
    }
    const auto name = desktopEntryNameOf(path, environment);
    return name ? utf8ToUtf16(*name) : std::u16string();
}

} // namespace vexa::platform
