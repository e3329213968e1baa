// Temporary folders for tests.
//
//   zr_testkit::TempDir folder;                      // a fresh folder, removed at the end
//   write_file(folder.path() / "a.json", ...);
//
//   zr_testkit::TempDataDir data;                    // HOME, XDG_* and the data folder override
//   auto store = AccountStore::open(data.data_dir()); // point at temporary folders
//
// TempDataDir sets ZORVANTA_LAUNCHER_DATA_DIR, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_CACHE_HOME and XDG_STATE_HOME to folders inside one temporary folder, and restores the
// previous values (or their absence) when it goes. The environment is process-wide: create
// it before the test starts threads that read it, and keep one alive at a time. GLib caches
// the home and XDG folders on first use, so code that asks GLib must not have asked before.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zr_testkit {

class TempDir {
public:
    // Creates a new folder named `prefix` + random characters in the system's temporary
    // folder ($TMPDIR or /tmp).
    explicit TempDir(std::string_view prefix = "zr-test-");
    ~TempDir();  // removes the folder and everything in it, read-only entries included
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Whether ZORVANTA_LAUNCHER_DATA_DIR points at the temporary data folder, or is removed from
// the environment so that the code under test falls back to XDG_DATA_HOME.
enum class DataDirOverride { Set, Unset };

class TempDataDir {
public:
    explicit TempDataDir(DataDirOverride data_dir_override = DataDirOverride::Set);
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& root() const { return folder_.path(); }
    std::filesystem::path data_dir() const { return root() / "data"; }          // ZORVANTA_LAUNCHER_DATA_DIR
    std::filesystem::path home() const { return root() / "home"; }              // HOME
    std::filesystem::path config_home() const { return home() / ".config"; }    // XDG_CONFIG_HOME
    std::filesystem::path data_home() const { return home() / ".local/share"; } // XDG_DATA_HOME
    std::filesystem::path cache_home() const { return home() / ".cache"; }      // XDG_CACHE_HOME
    std::filesystem::path state_home() const { return home() / ".local/state"; } // XDG_STATE_HOME

private:
    TempDir folder_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zr_testkit
