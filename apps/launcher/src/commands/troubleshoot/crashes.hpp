// The troubleshooter's memory of each instance's last crash (meta/last-crashes.json): read
// once, on first use, and kept up to date by the launch commands, which record a new crash here
// and in the file.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "zr_mc/launch/crash/store.hpp"

namespace zorvanta_launcher_lib::commands::troubleshoot {

class Crashes {
public:
    explicit Crashes(std::filesystem::path data_dir);

    // The instance's last stored crash, or nothing. A missing or damaged file means no crash.
    std::optional<zr_mc::launch::crash::StoredCrash> latest(std::string_view instance_id);

    // Keeps `crash` as the instance's last one, in memory and in the file. Blocking (a file
    // write); failures are logged, never returned: a crash the player already sees must not
    // fail twice.
    void record(const std::string& instance_id, zr_mc::launch::crash::StoredCrash crash);

    // After a start that went well: the instance's last crash, when there is one not resolved
    // yet, is marked resolved, here and in the file. Blocking; failures are logged.
    void resolve(const std::string& instance_id);

private:
    zr_mc::launch::crash::CrashStore& memory();

    std::filesystem::path data_dir_;
    std::mutex mutex_;
    std::optional<zr_mc::launch::crash::CrashStore> memory_;
};

}  // namespace zorvanta_launcher_lib::commands::troubleshoot
