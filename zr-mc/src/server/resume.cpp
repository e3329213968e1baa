#include "zr_mc/server/resume.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

#include "text.hpp"
#include "zr_mc/launch/command.hpp"
#include "zr_mc/nbt.hpp"
#include "zr_mc/server/servers_dat.hpp"
#include "zr_mc/store/quick_play.hpp"
#include "zr_mc/version/model.hpp"

namespace zr_mc::server::resume {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_icon_bytes = 262'144;
// A world saved this much later than the other clue wins over it.
constexpr std::int64_t world_lead_ms = 300'000;
constexpr std::uint8_t png_signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

bool is_png(const Bytes& bytes) {
    return bytes.size() >= 8 && bytes.size() <= max_icon_bytes && std::equal(png_signature, png_signature + 8, bytes.begin());
}

std::optional<Bytes> read_bytes(const fs::path& path, std::size_t limit) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    const auto size = fs::file_size(path, error);
    if (error || size > limit) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > limit) return std::nullopt;
    return bytes;
}

std::optional<std::int64_t> modified_ms(const fs::path& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim(std::string_view text) {
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool plain_folder(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<std::uint16_t> read_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The world wins over the other clue only with a time, and one more than five minutes later.
bool world_wins(const WorldCandidate& world, std::optional<std::int64_t> other) {
    if (!world.last_played_ms) return false;
    return !other || *world.last_played_ms - *other > world_lead_ms;
}

ResumeChoice world_choice(const WorldCandidate& world) {
    ResumeChoice choice;
    choice.kind = ResumeChoice::Kind::World;
    choice.last_played_ms = world.last_played_ms;
    choice.folder = world.folder;
    choice.name = world.name;
    return choice;
}

std::string address_text(const std::string& host, std::optional<std::uint16_t> port) {
    return port ? host + ":" + std::to_string(*port) : host;
}

}  // namespace

bool version_has_quick_play(const version::model::VersionJson& version) {
    if (!version.arguments) return false;
    const auto features = launch::command::rule_feature_names(version.arguments->game);
    return features.contains("is_quick_play_singleplayer") && features.contains("is_quick_play_multiplayer");
}

std::optional<WorldCandidate> read_world(const fs::path& saves, const std::string& folder) {
    if (!plain_folder(folder)) return std::nullopt;
    const auto world_dir = saves / folder;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(world_dir, error)) || error) return std::nullopt;
    for (const char* file : {"level.dat", "level.dat_old"}) {
        auto bytes = read_bytes(world_dir / file, nbt::Limits{}.max_bytes);
        if (!bytes) continue;
        if (nbt::is_gzip(*bytes)) {
            auto plain = nbt::gunzip(*bytes);
            if (!plain) continue;
            bytes = std::move(*plain);
        }
        auto document = nbt::read_document(*bytes);
        if (!document) continue;
        WorldCandidate world{std::nullopt, folder, folder};
        const nbt::Compound* data = &document->root;
        if (const auto* inner = document->root.find("Data"); inner && inner->type() == nbt::TagType::Compound)
            data = &std::get<nbt::Compound>(inner->data);
        if (const auto* name = data->find("LevelName"); name && name->type() == nbt::TagType::String)
            world.name = std::get<std::string>(name->data);
        if (const auto* played = data->find("LastPlayed"); played && played->type() == nbt::TagType::Long)
            world.last_played_ms = std::get<std::int64_t>(played->data);
        else world.last_played_ms = modified_ms(world_dir / "level.dat");
        return world;
    }
    return std::nullopt;
}

std::optional<WorldCandidate> newest_world(const fs::path& game_dir) {
    const auto saves = game_dir / "saves";
    std::error_code error;
    fs::directory_iterator entries(saves, error);
    if (error) return std::nullopt;
    std::optional<WorldCandidate> newest;
    for (const auto& entry : entries) {
        if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
        auto world = read_world(saves, entry.path().filename().string());
        if (!world) continue;
        // A world with a time beats one without; the later one in the listing wins a tie.
        if (!newest || world->last_played_ms >= newest->last_played_ms) newest = std::move(world);
    }
    return newest;
}

std::optional<LogEvent> log_event(std::string_view line) {
    if (line.find("Starting integrated minecraft server") != std::string_view::npos) return LogEvent{true, {}, {}};
    const auto mark = line.find("Connecting to ");
    if (mark == std::string_view::npos) return std::nullopt;
    auto rest = line.substr(mark + 14);
    const auto comma = rest.find(", ");
    if (comma == std::string_view::npos) return std::nullopt;
    const auto host = trim(rest.substr(0, comma));
    if (host.empty() || std::ranges::any_of(host, blank)) return std::nullopt;
    auto digits = rest.substr(comma + 2);
    std::size_t run = 0;
    while (run < digits.size() && digits[run] >= '0' && digits[run] <= '9') ++run;
    if (run == 0 || run > 5) return std::nullopt;
    auto port = read_port(digits.substr(0, run));
    if (!port) return std::nullopt;
    return LogEvent{false, std::string(host), *port == 25565 ? std::nullopt : port};
}

std::optional<LogJoin> last_log_join(const std::vector<fs::path>& logs) {
    for (std::size_t index = 0; index < logs.size() && index < 2; ++index) {
        std::ifstream in(logs[index], std::ios::binary);
        if (!in) continue;
        std::optional<LogEvent> last;
        std::string line;
        while (std::getline(in, line)) {
            if (auto event = log_event(line)) last = std::move(event);
        }
        if (!last) continue;
        if (last->singleplayer) return std::nullopt;
        return LogJoin{std::move(last->host), last->port, modified_ms(logs[index])};
    }
    return std::nullopt;
}

ResumeSources read_resume_sources(const fs::path& game_dir, const std::vector<fs::path>& logs) {
    ResumeSources sources;
    if (auto log = store::quick_play::read_quick_play_log(game_dir)) {
        QuickPlayLogEntry entry;
        entry.last_played_ms = log->entry.last_played_ms;
        entry.id = log->entry.identifier;
        entry.name = log->entry.name;
        switch (log->entry.kind) {
            case store::quick_play::QuickPlayKind::Singleplayer:
                entry.kind = EntryKind::World;
                entry.world = read_world(game_dir / "saves", entry.id);
                break;
            case store::quick_play::QuickPlayKind::Multiplayer: entry.kind = EntryKind::Server; break;
            case store::quick_play::QuickPlayKind::Realms: entry.kind = EntryKind::Other; break;
        }
        sources.quick_play = std::move(entry);
    }
    sources.newest_world = newest_world(game_dir);
    const bool settled = sources.quick_play && ((sources.quick_play->kind == EntryKind::World && sources.quick_play->world) ||
                                                sources.quick_play->kind == EntryKind::Server);
    if (!settled) sources.log_join = last_log_join(logs);
    return sources;
}

std::optional<ResumeChoice> choose_resume_target(const ResumeSources& sources) {
    std::optional<ResumeChoice> from_log;
    if (const auto& entry = sources.quick_play) {
        if (entry->kind == EntryKind::World && entry->world) {
            from_log = world_choice(*entry->world);
        } else if (entry->kind == EntryKind::Server) {
            if (auto address = parse_host_port(entry->id)) {
                ResumeChoice choice;
                choice.kind = ResumeChoice::Kind::Server;
                choice.last_played_ms = entry->last_played_ms;
                choice.host = address->first;
                choice.port = address->second;
                if (!trim(entry->name).empty()) choice.name = entry->name;
                from_log = std::move(choice);
            }
        }
        if (from_log) {
            // The entry's own time decides, also for a world entry.
            if (sources.newest_world && world_wins(*sources.newest_world, entry->last_played_ms))
                return world_choice(*sources.newest_world);
            return from_log;
        }
    }
    if (!sources.log_join) {
        if (sources.newest_world) return world_choice(*sources.newest_world);
        return std::nullopt;
    }
    if (sources.newest_world && world_wins(*sources.newest_world, sources.log_join->last_played_ms))
        return world_choice(*sources.newest_world);
    ResumeChoice choice;
    choice.kind = ResumeChoice::Kind::Server;
    choice.last_played_ms = sources.log_join->last_played_ms;
    choice.host = sources.log_join->host;
    choice.port = sources.log_join->port;
    return choice;
}

ResumeTarget describe_resume_target(const fs::path& game_dir, const ResumeChoice& choice) {
    ResumeTarget target{choice, {}, std::nullopt};
    if (choice.kind == ResumeChoice::Kind::World) {
        target.name = choice.name.value_or(choice.folder);
        if (plain_folder(choice.folder)) {
            auto icon = read_bytes(game_dir / "saves" / choice.folder / "icon.png", max_icon_bytes);
            if (icon && is_png(*icon)) target.icon = std::move(icon);
        }
        return target;
    }
    const std::pair<std::string, std::optional<std::uint16_t>> wanted{choice.host, choice.port};
    if (auto bytes = read_bytes(game_dir / "servers.dat", nbt::Limits{}.max_bytes)) {
        if (auto list = servers_dat::read_servers_dat(*bytes)) {
            for (const auto& stored : list->servers) {
                auto address = parse_host_port(stored.entry.ip);
                if (!address || !same_server(*address, wanted)) continue;
                const auto name = trim(stored.entry.name);
                if (!name.empty()) {
                    target.name = std::string(name);
                    auto icon = servers_dat::icon_bytes(stored.entry);
                    if (icon && is_png(*icon)) target.icon = std::move(icon);
                }
                break;
            }
        }
    }
    if (target.name.empty()) target.name = choice.name.value_or(address_text(choice.host, choice.port));
    return target;
}

std::optional<std::pair<std::string, std::optional<std::uint16_t>>> parse_host_port(std::string_view text) {
    text = trim(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        std::string host(text.substr(1, close - 1));
        auto rest = text.substr(close + 1);
        if (rest.empty()) return std::pair{std::move(host), std::optional<std::uint16_t>{}};
        if (rest.front() != ':') return std::nullopt;
        auto port = read_port(rest.substr(1));
        if (!port) return std::nullopt;
        return std::pair{std::move(host), std::optional<std::uint16_t>(*port)};
    }
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) return std::pair{std::string(text), std::optional<std::uint16_t>{}};
    const auto before = text.substr(0, colon);
    if (before.find(':') != std::string_view::npos) return std::pair{std::string(text), std::optional<std::uint16_t>{}};
    if (before.empty()) return std::nullopt;
    auto port = read_port(text.substr(colon + 1));
    if (!port) return std::nullopt;
    return std::pair{std::string(before), std::optional<std::uint16_t>(*port)};
}

bool same_server(const std::pair<std::string, std::optional<std::uint16_t>>& left,
                 const std::pair<std::string, std::optional<std::uint16_t>>& right) {
    auto canonical = [](std::string_view host) {
        host = trim(host);
        while (!host.empty() && host.back() == '.') host.remove_suffix(1);
        return text::ascii_lower(host);
    };
    return canonical(left.first) == canonical(right.first) && left.second.value_or(25565) == right.second.value_or(25565);
}

}  // namespace zr_mc::server::resume
