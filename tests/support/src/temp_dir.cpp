#include "zr_testkit/temp_dir.hpp"

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "zr_testkit/env.hpp"

namespace fs = std::filesystem;

namespace zr_testkit {

namespace {

// A test may leave folders without read, write or execute permission behind; give them back
// before removal. A folder's permissions are restored as the walk reaches it, before the walk
// opens it, so locked folders inside locked folders are reached too. One entry that cannot be
// changed does not end the walk.
void make_removable(const fs::path& root) {
    std::error_code ignored;
    fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

}  // namespace

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a temporary folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    fs::remove_all(path_, error);
    if (error) {
        make_removable(path_);
        fs::remove_all(path_, error);
    }
}

TempDataDir::TempDataDir(DataDirOverride data_dir_override) {
    const std::pair<const char*, fs::path> folders[] = {
        {"ZORVANTA_LAUNCHER_DATA_DIR", data_dir()},
        {"HOME", home()},
        {"XDG_CONFIG_HOME", config_home()},
        {"XDG_DATA_HOME", data_home()},
        {"XDG_CACHE_HOME", cache_home()},
        {"XDG_STATE_HOME", state_home()},
    };
    for (const auto& [name, folder] : folders) {
        fs::create_directories(folder);
        saved_.emplace_back(name, env_value(name));
        if (data_dir_override == DataDirOverride::Unset && std::string_view(name) == "ZORVANTA_LAUNCHER_DATA_DIR")
            ::unsetenv(name);
        else
            ::setenv(name, folder.c_str(), 1);
    }
}

TempDataDir::~TempDataDir() {
    for (const auto& [name, value] : saved_) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
}

}  // namespace zr_testkit
