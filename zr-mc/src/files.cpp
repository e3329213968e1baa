#include "files.hpp"

#include <fstream>
#include <iterator>

namespace zr_mc::files {

std::expected<std::optional<std::string>, Error> read_if_present(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return std::optional<std::string>{};
        return std::unexpected(Error::io(path, error ? error : std::make_error_code(std::errc::permission_denied)));
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::unexpected(Error::io(path, std::make_error_code(std::errc::io_error)));
    return std::optional<std::string>(std::move(bytes));
}

}  // namespace zr_mc::files
