// Writes the seed inputs of the PE fuzz target into the folder given as the only argument: small
// Windows executables with and without a version resource, and a version resource alone.

#include "tests/support/pe_builder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    using vexa::test::ImageKind;
    const auto version =
        vexa::test::versionResource({{u"040904b0", {{u"CompanyName", u"Maker"}, {u"FileDescription", u"Media Player"}}},
                                     {u"040704E4", {{u"FileDescription", u"Medienwiedergabe"}}}},
                                    {0x04B00409, 0x04E40407});
    write(folder / "pe32.exe", vexa::test::windowsExecutable(version));
    write(folder / "pe32plus.exe", vexa::test::windowsExecutable(version, ImageKind::Pe32Plus));
    write(folder / "no-version.exe", vexa::test::windowsExecutable({}));
    write(folder / "version.bin", version);
    return 0;
}
