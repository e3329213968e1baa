// What the mod health commands remember of each instance for the life of the process: the
// extra copies to put back at the next start, the copies the player undid, the warning list
// last shown and the key clash last answered. Each table has its own lock, held only for one
// lookup or change.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorvanta_launcher_lib::commands::modhealth {

class ModHealth {
public:
    // Takes out (and forgets) the instance's pending put-backs.
    std::vector<std::string> take_put_backs(const std::string& instance);
    void add_put_back(const std::string& instance, std::string file);

    std::set<std::string> undone_copies(const std::string& instance);
    void add_undone(const std::string& instance, std::string file);

    // True when the instance's warned list already holds `hash`; otherwise records it.
    bool warned_before(const std::string& instance, std::uint64_t hash);
    void forget_warned(const std::string& instance);

    std::optional<std::string> answered_key_clash(const std::string& instance);
    void answer_key_clash(const std::string& instance, std::string clash_key);

private:
    std::mutex put_backs_mutex_;
    std::unordered_map<std::string, std::vector<std::string>> put_backs_;
    std::mutex undone_mutex_;
    std::unordered_map<std::string, std::set<std::string>> undone_;
    std::mutex warned_mutex_;
    std::unordered_map<std::string, std::uint64_t> warned_;
    std::mutex key_clash_mutex_;
    std::unordered_map<std::string, std::string> key_clash_;
};

// The one table of this process.
ModHealth& mod_health();

}  // namespace zorvanta_launcher_lib::commands::modhealth
