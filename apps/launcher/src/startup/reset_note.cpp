#include "startup/reset_note.hpp"

#include <nlohmann/json.hpp>

#include "zr_data/files.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/paths.hpp"

namespace zorvanta_launcher_lib::reset {

std::string write_note(const PendingSecrets& note) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("accountSessions");
    writer.begin_array();
    for (const auto& id : note.account_sessions) writer.string(id.to_string());
    writer.end_array();
    writer.key("socialSession");
    writer.boolean(note.social_session);
    for (auto [key, names] : {std::pair{"dizLoginCommands", &note.diz_logins}, std::pair{"cloudDizRows", &note.cloud_rows}}) {
        writer.key(key);
        writer.begin_array();
        for (const auto& id : *names) writer.string(id);
        writer.end_array();
    }
    writer.end_object();
    return std::move(writer).text();
}

std::optional<PendingSecrets> parse_note(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document || !document->is_object()) return std::nullopt;
    PendingSecrets note;
    if (auto sessions = document->find("accountSessions"); sessions != document->end() && sessions->is_array()) {
        for (const auto& id : *sessions) {
            if (!id.is_string()) continue;
            if (auto parsed = zr_auth::model::Uuid::parse(id.get<std::string>())) note.account_sessions.push_back(*parsed);
        }
    }
    if (auto social = document->find("socialSession"); social != document->end() && social->is_boolean())
        note.social_session = social->get<bool>();
    for (auto [key, names] : {std::pair{"dizLoginCommands", &note.diz_logins}, std::pair{"cloudDizRows", &note.cloud_rows}}) {
        auto list = document->find(key);
        if (list == document->end() || !list->is_array()) continue;
        for (const auto& id : *list)
            if (id.is_string()) names->push_back(id.get<std::string>());
    }
    return note;
}

std::optional<PendingSecrets> read_note(const std::filesystem::path& path) {
    auto text = zr_data::read_text(path);
    if (!text) return std::nullopt;
    return parse_note(*text);
}

bool save_note(const std::filesystem::path& path, const PendingSecrets& note) {
    return zr_mc::paths::write_file_atomic(path, write_note(note)).has_value();
}

}  // namespace zorvanta_launcher_lib::reset
