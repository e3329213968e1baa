// One local DIZ account and its option groups, as the store keeps them. Plain values: every
// field starts at its default, so a default-made record is the record of a blank account
// (its kick messages in the UI language of the moment it is made).
// The login commands are not part of the record: their lines may carry passwords and live in
// the keychain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zr_api/types/zr_diz.model.hpp"

namespace zr_diz::model {

// The option groups the page edits too (AntiDizOptions, AutoRelogOptions, AutoEatOptions,
// AlertsOptions, SchedulerOptions with ScheduledTask) are the page types of zr_api.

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
