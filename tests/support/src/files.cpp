#include "zr_testkit/files.hpp"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace zr_testkit {

void write_file(const fs::path& path, std::string_view text) {
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zr_testkit
