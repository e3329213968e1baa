// One local DIZ account and its option groups, as the store keeps them. Plain values: every
// field starts at its default, so a default-made record is the record of a blank account.
// The login commands are not part of the record: their lines may carry passwords and live in
// the keychain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zr_lang/lang.hpp"

namespace zr_diz::model {

// The four kick messages a new account follows, in the given language.
std::vector<std::string> default_kick_messages(zr_lang::Lang lang);

// Periodic movement or a command that keeps the server from flagging the account.
struct AntiDizOptions {
    bool enabled = true;
    double delay_min = 60.0;
    double delay_max = 90.0;
    std::string command;
    bool use_sneak = true;
    bool use_terrain_handling = false;
    std::int32_t walk_range = 5;
    std::int32_t walk_retries = 20;
};

// Restarting the client after it stops.
struct AutoRelogOptions {
    bool enabled = true;
    double delay_min = 5.0;
    double delay_max = 10.0;
    std::int32_t retries = -1;  // -1: unlimited
    bool ignore_kick_message = true;
    // Made in the UI language of the moment the default is made.
    std::vector<std::string> kick_messages = default_kick_messages(zr_lang::current());
};

struct AutoEatOptions {
    bool enabled = false;
    std::int32_t threshold = 6;
};

// One auto-respond rule as the client reads it.
struct AutoRespondMatch {
    std::string pattern;
    bool is_regex = false;
    std::string action;
    std::string private_action;
    std::string other_action;
    bool owners_only = false;
    std::int32_t cooldown_seconds = 0;
};

struct AutoRespondOptions {
    bool enabled = false;
    bool match_colors = false;
    bool sound_enabled = false;
    std::vector<AutoRespondMatch> matches;
};

struct ChatLogOptions {
    bool enabled = false;
    bool add_date_time = true;
    bool show_date = false;
    std::string filter = "messages";  // "all", "messages" or "chat"
};

struct AlertsOptions {
    bool enabled = false;
    bool beep_enabled = false;
    bool trigger_by_words = true;
    bool log_to_file = true;
    std::vector<std::string> matches;
    std::vector<std::string> excludes;
};

struct ScheduledTask {
    std::string name = "Görev";
    std::string action;
    bool on_login = false;
    bool on_first_login = false;
    bool interval_enabled = true;
    double min_seconds = 300.0;
    double max_seconds = 600.0;
};

struct SchedulerOptions {
    bool enabled = false;
    std::vector<ScheduledTask> tasks;
};

// The switches of the login commands; the commands themselves are kept apart.
struct LoginCommandsOptions {
    bool enabled = false;
    bool only_first_login = false;
    double delay_seconds = 5.0;
};

struct DizAccount {
    std::string id;
    std::string nickname;
    std::string server_host;
    std::int32_t server_port = 0;  // 0: no port given
    bool auto_start = false;
    std::string minecraft_version;  // empty: the catalogue's recommended version
    bool allow_resource_packs = false;
    AntiDizOptions anti_diz;
    AutoRelogOptions auto_relog;
    AutoEatOptions auto_eat;
    AutoRespondOptions auto_respond;
    ChatLogOptions chat_log;
    AlertsOptions alerts;
    SchedulerOptions scheduler;
    LoginCommandsOptions login_commands;
};

}  // namespace zr_diz::model
