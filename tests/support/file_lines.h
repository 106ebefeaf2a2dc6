#pragma once

// The lines of a text file a program under test writes, as far as it has written them; a missing file
// has none.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vexa::test {

inline std::vector<std::string> linesOf(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

} // namespace vexa::test
