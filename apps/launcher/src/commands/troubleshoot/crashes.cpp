#include "commands/troubleshoot/crashes.hpp"

#include <chrono>

#include "zr_log/log.hpp"

namespace zorvanta_launcher_lib::commands::troubleshoot {

namespace {
constexpr std::string_view TARGET = "zorvanta_launcher::troubleshoot";
}

Crashes::Crashes(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {}

zr_mc::launch::crash::CrashStore& Crashes::memory() {
    if (!memory_) memory_ = zr_mc::launch::crash::load_crash_store(data_dir_);
    return *memory_;
}

std::optional<zr_mc::launch::crash::StoredCrash> Crashes::latest(std::string_view instance_id) {
    std::lock_guard lock(mutex_);
    auto& store = memory();
    auto found = store.find(std::string(instance_id));
    if (found == store.end()) return std::nullopt;
    return found->second;
}

void Crashes::record(const std::string& instance_id, zr_mc::launch::crash::StoredCrash crash) {
    std::lock_guard lock(mutex_);
    auto& store = memory();
    const auto now = zr_mc::instance::now();
    zr_mc::launch::crash::record_crash(store, instance_id, std::move(crash), now);
    if (auto saved = zr_mc::launch::crash::save_crash_store(data_dir_, store); !saved)
        ZR_WARN(TARGET, "could not write the last crash", {"instance", instance_id},
                {"error", zr_mc::to_string(saved.error())});
}

void Crashes::resolve(const std::string& instance_id) {
    std::lock_guard lock(mutex_);
    auto& store = memory();
    if (!zr_mc::launch::crash::resolve_crash(store, instance_id, zr_mc::instance::now())) return;
    if (auto saved = zr_mc::launch::crash::save_crash_store(data_dir_, store); !saved)
        ZR_WARN(TARGET, "could not write the last crash", {"instance", instance_id},
                {"error", zr_mc::to_string(saved.error())});
}

}  // namespace zorvanta_launcher_lib::commands::troubleshoot
