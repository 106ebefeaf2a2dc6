// libFuzzer target: the search for the version resource of a Windows executable and the queries of
// its block tree, on arbitrary bytes taken both as a whole file and as a version resource. Any crash,
// hang or sanitizer report is a failure.

#include "platform/shell/pe_image.h"
#include "platform/shell/version_info.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const vexa::platform::ImageReader read = [bytes](std::uint64_t offset, std::span<std::uint8_t> out) {
        if (offset > bytes.size() || out.size() > bytes.size() - offset) {
            return false;
        }
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), out.size(), out.begin());
        return true;
    };
    vexa::platform::versionFileDescription(vexa::platform::readVersionResource(read));
    vexa::platform::versionFileDescription(bytes);
    vexa::platform::queryVersionValue(bytes, u"\\StringFileInfo\\040904b0\\ProductName");
    return 0;
}
