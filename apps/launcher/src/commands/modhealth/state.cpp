#include "commands/modhealth/state.hpp"

namespace zorvanta_launcher_lib::commands::modhealth {

std::vector<std::string> ModHealth::take_put_backs(const std::string& instance) {
    std::lock_guard lock(put_backs_mutex_);
    auto found = put_backs_.find(instance);
    if (found == put_backs_.end()) return {};
    auto names = std::move(found->second);
    put_backs_.erase(found);
    return names;
}

void ModHealth::add_put_back(const std::string& instance, std::string file) {
    std::lock_guard lock(put_backs_mutex_);
    put_backs_[instance].push_back(std::move(file));
}

std::set<std::string> ModHealth::undone_copies(const std::string& instance) {
    std::lock_guard lock(undone_mutex_);
    auto found = undone_.find(instance);
    return found == undone_.end() ? std::set<std::string>{} : found->second;
}

void ModHealth::add_undone(const std::string& instance, std::string file) {
    std::lock_guard lock(undone_mutex_);
    undone_[instance].insert(std::move(file));
}

bool ModHealth::warned_before(const std::string& instance, std::uint64_t hash) {
    std::lock_guard lock(warned_mutex_);
    auto [entry, added] = warned_.try_emplace(instance, hash);
    if (added) return false;
    if (entry->second == hash) return true;
    entry->second = hash;
    return false;
}

void ModHealth::forget_warned(const std::string& instance) {
    std::lock_guard lock(warned_mutex_);
    warned_.erase(instance);
}

std::optional<std::string> ModHealth::answered_key_clash(const std::string& instance) {
    std::lock_guard lock(key_clash_mutex_);
    auto found = key_clash_.find(instance);
    if (found == key_clash_.end()) return std::nullopt;
    return found->second;
}

void ModHealth::answer_key_clash(const std::string& instance, std::string clash_key) {
    std::lock_guard lock(key_clash_mutex_);
    key_clash_[instance] = std::move(clash_key);
}

ModHealth& mod_health() {
    static ModHealth table;
    return table;
}

}  // namespace zorvanta_launcher_lib::commands::modhealth
