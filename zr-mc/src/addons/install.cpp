#include "zr_mc/addons/install.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <map>
#include <set>

#include "zr_log/log.hpp"
#include "zr_mc/addons/index.hpp"
#include "zr_mc/install/space.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"
#include "zr_api/types/zr_mc.addons.hpp"
#include "zr_api/types/zr_mc.addons.install.hpp"
#include "zr_api/types/zr_mc.gamefiles.fsops.hpp"

namespace zr_mc::addons::install {

namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
using modrinth::models::ModrinthDependencyType;

constexpr const char* install_log = "zr_mc::addons::install";
// A chain of required dependencies longer than this is not followed further.
constexpr std::size_t most_dependencies = 64;

struct Scanned {
    std::string file_name;
    std::string key;
    fs::path path;
    bool enabled = true;
};

struct PlanItem {
    ModrinthVersion version;
    bool dependency = false;
};

struct Placement {
    const PlanItem* item = nullptr;
    std::string file_name;
    std::optional<std::string> sha1;  // Modrinth's, lower case
};

struct Resolved {
    std::vector<ModrinthVersion> versions;
    std::vector<modrinth::models::ModrinthUnresolvedDependency> unresolved;
};

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string text) {
    std::ranges::transform(text, text.begin(), lower_ascii);
    return text;
}

std::string trimmed(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

void report(const InstallProgress& progress, const InstallEvent& event) {
    if (progress && *progress) (*progress)(event);
}

std::vector<Scanned> scan_folder(const fs::path& folder, std::string_view folder_name) {
    std::vector<Scanned> out;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kind_error;
        if (!it->is_regular_file(kind_error)) continue;
        Scanned scanned;
        scanned.file_name = it->path().filename().string();
        scanned.key = index::record_key(folder_name, scanned.file_name);
        scanned.path = it->path();
        scanned.enabled = !(scanned.file_name.size() >= 9 && scanned.file_name.ends_with(".disabled"));
        out.push_back(std::move(scanned));
    }
    std::ranges::sort(out, {}, &Scanned::file_name);
    return out;
}

std::optional<std::int64_t> modified_ms_of(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || status.st_mtim.tv_sec < 0) return std::nullopt;
    const auto seconds = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    if (seconds > std::numeric_limits<std::int64_t>::max() / 1000 - 1) return std::nullopt;
    return seconds * 1000 + status.st_mtim.tv_nsec / 1'000'000;
}

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The chosen file of a version: the first primary one, else the first.
const ModrinthFile* chosen_file(const ModrinthVersion& version) {
    if (version.files.empty()) return nullptr;
    for (const auto& file : version.files)
        if (file.primary) return &file;
    return &version.files.front();
}

// Follows the required dependencies of the requested versions, breadth first: a version named
// by id, else the newest fitting version of the project. Projects already in the folder or
// already planned are skipped.
asio::awaitable<std::expected<Resolved, Error>> resolve_required(const ModrinthClient& client,
                                                                 std::vector<const ModrinthVersion*> requested,
                                                                 ModrinthResolveTarget target,
                                                                 std::set<std::string> installed_projects) {
    Resolved out;
    std::set<std::string> planned;
    for (const auto* version : requested) planned.insert(version->project_id);
    std::vector<ModrinthVersion> queue;
    for (const auto* version : requested) queue.push_back(*version);
    for (std::size_t next = 0; next < queue.size() && out.versions.size() < most_dependencies; ++next) {
        const auto dependencies = queue[next].dependencies;
        const auto asker = queue[next].id;
        for (const auto& dependency : dependencies) {
            if (dependency.dependency_type != ModrinthDependencyType::Required) continue;
            if (!dependency.project_id && !dependency.version_id) {
                out.unresolved.push_back({std::nullopt, std::nullopt, dependency.file_name, std::nullopt, asker,
                                          modrinth::models::ModrinthUnresolvedReason::External});
                continue;
            }
            if (dependency.project_id &&
                (installed_projects.contains(*dependency.project_id) || planned.contains(*dependency.project_id)))
                continue;
            std::optional<ModrinthVersion> found;
            if (dependency.version_id) {
                auto lookup = client.get_version(*dependency.version_id);
                auto got = co_await std::move(lookup);
                if (!got) co_return std::unexpected(std::move(got.error()));
                found = std::move(*got);
            } else {
                auto lookup = modrinth::latest_compatible_version(client, *dependency.project_id, target);
                auto got = co_await std::move(lookup);
                if (!got) co_return std::unexpected(std::move(got.error()));
                found = std::move(*got);
            }
            if (!found) {
                out.unresolved.push_back({dependency.project_id, dependency.version_id, dependency.file_name, std::nullopt,
                                          asker,
                                          dependency.version_id ? modrinth::models::ModrinthUnresolvedReason::NotFound
                                                                : modrinth::models::ModrinthUnresolvedReason::NoCompatibleVersion});
                continue;
            }
            if (installed_projects.contains(found->project_id) || planned.contains(found->project_id)) continue;
            planned.insert(found->project_id);
            out.versions.push_back(*found);
            queue.push_back(std::move(*found));
        }
    }
    co_return out;
}

asio::awaitable<std::monostate> wait_cancelled(zr_net::download::CancelToken cancel) {
    co_await cancel.cancelled();
    co_return std::monostate{};
}

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

}  // namespace

std::string_view folder_of(ImportKind kind) {
    switch (kind) {
        case ImportKind::Mod: return "mods";
        case ImportKind::ResourcePack: return "resourcepacks";
        case ImportKind::ShaderPack: return "shaderpacks";
    }
    return "mods";
}

std::optional<zr_net::hash::Checksum> expected_hash(const ModrinthFile& file) {
    if (file.hashes.sha512) {
        auto hex = lowered(trimmed(*file.hashes.sha512));
        if (!hex.empty()) return zr_net::hash::Checksum{std::move(hex), zr_net::hash::HashKind::Sha512};
    }
    if (file.hashes.sha1) {
        auto hex = lowered(trimmed(*file.hashes.sha1));
        if (!hex.empty()) return zr_net::hash::Checksum{std::move(hex), zr_net::hash::HashKind::Sha1};
    }
    return std::nullopt;
}

std::optional<std::string> unsafe_file_name(std::string_view name) {
    if (name.empty()) return "empty path segment";
    if (name == "." || name == "..") return "relative path segment";
    for (unsigned char c : name) {
        if (c < 32 || c == 127 || std::string_view("\"*/:<>?\\|").find(static_cast<char>(c)) != std::string_view::npos)
            return "character not allowed in file names";
    }
    // U+0080..U+009F, the C1 controls, in UTF-8.
    for (std::size_t i = 0; i + 1 < name.size(); ++i)
        if (static_cast<unsigned char>(name[i]) == 0xC2 && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(name[i + 1]) <= 0x9F)
            return "character not allowed in file names";
    if (name.back() == '.' || name.back() == ' ') return "file name ends with a dot or space";
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '\t')) stem.pop_back();
    stem = lowered(stem);
    for (const char* reserved : {"aux", "con", "nul", "prn", "conin$", "conout$"})
        if (stem == reserved) return "reserved device name";
    if (stem.starts_with("com") || stem.starts_with("lpt")) {
        const std::string_view rest = std::string_view(stem).substr(3);
        if ((rest.size() == 1 && rest[0] >= '0' && rest[0] <= '9') || rest == "\xC2\xB9" || rest == "\xC2\xB2" ||
            rest == "\xC2\xB3")
            return "reserved device name";
    }
    return std::nullopt;
}

asio::awaitable<std::expected<AddonInstallReport, Error>> install_modrinth_versions(
    std::vector<ModrinthVersion> versions, zr_net::download::CancelToken cancel, ModrinthResolveTarget target,
    fs::path game_folder, const ModrinthClient& client, InstallProgress progress, InstallOptions options) {
    report(progress, Resolving{});
    const std::string folder_name(folder_of(options.kind));
    const auto folder = game_folder / folder_name;
    const auto index_path = index::index_path_for(game_folder);

    auto loading = zr_rt::spawn_blocking([&] { return std::pair{index::load_index(index_path), scan_folder(folder, folder_name)}; });
    auto [addon_index, scanned] = co_await std::move(loading);
    if (cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());

    std::map<std::string, index::AddonSource> sources;
    for (const auto& addon : scanned)
        if (auto found = addon_index.files.find(addon.key); found != addon_index.files.end() && found->second.source)
            sources[addon.key] = *found->second.source;

    AddonInstallReport report_out;
    Resolved resolved;
    if (options.with_dependencies && options.kind == ImportKind::Mod) {
        std::set<std::string> installed_projects;
        for (const auto& [key, source] : sources) installed_projects.insert(source.project_id);
        std::vector<const ModrinthVersion*> requested;
        for (const auto& version : versions) requested.push_back(&version);
        auto resolving = resolve_required(client, std::move(requested), target, std::move(installed_projects));
        auto waiting = wait_cancelled(cancel);
        auto ended = co_await zr_rt::select(std::move(resolving), std::move(waiting));
        if (ended.index() == 1) co_return std::unexpected(Error::cancelled());
        auto& answer = std::get<0>(ended);
        if (!answer) co_return std::unexpected(std::move(answer.error()));
        resolved = std::move(*answer);
    }

    std::vector<PlanItem> plan;
    for (auto& version : versions) plan.push_back({std::move(version), false});
    for (auto& version : resolved.versions) plan.push_back({std::move(version), true});

    // Every file is chosen and checked before the first download.
    const auto staging = game_folder.parent_path() / ".launcher" / "downloads";
    std::vector<zr_net::download::Download> downloads;
    std::vector<Placement> placements;
    for (const auto& item : plan) {
        const auto* file = chosen_file(item.version);
        if (!file) co_return std::unexpected(Error::not_found("files of Modrinth version " + item.version.id));
        if (auto refusal = unsafe_file_name(file->filename))
            co_return std::unexpected(Error::invalid_data("unsafe path " + file->filename + ": " + *refusal));
        if (!file->url.starts_with("https://"))
            co_return std::unexpected(Error::invalid_data("not an https address: " + file->url));
        auto expected = expected_hash(*file);
        if (!expected)
            co_return std::unexpected(Error::invalid_data("Modrinth file " + file->filename + " without a digest"));
        const auto key = index::record_key(folder_name, file->filename);
        std::optional<std::string> sha1;
        if (file->hashes.sha1) sha1 = lowered(*file->hashes.sha1);

        const Scanned* present = nullptr;
        for (const auto& addon : scanned) {
            auto source = sources.find(addon.key);
            if (source != sources.end() && source->second.version_id == item.version.id) {
                present = &addon;
                break;
            }
            if (addon.key == key && sha1) {
                auto hashing = zr_net::hash::file_digest(addon.path, zr_net::hash::HashKind::Sha1);
                auto digest = co_await std::move(hashing);
                if (digest && *digest == *sha1) {
                    present = &addon;
                    break;
                }
            }
        }
        if (present) {
            if (!item.dependency)
                report_out.already_installed.push_back({options.kind, item.version.project_id, item.version.id,
                                                        item.version.version_number, std::nullopt, present->file_name,
                                                        false});
            continue;
        }
        zr_net::download::Download entry;
        entry.size = file->size;
        entry.urls = {file->url};
        entry.path = staging / file->filename;
        entry.expected = std::move(expected);
        downloads.push_back(std::move(entry));
        placements.push_back({&item, file->filename, std::move(sha1)});
    }

    if (!downloads.empty()) {
        std::uint64_t total = 0;
        for (const auto& entry : downloads) {
            const auto size = entry.size.value_or(0);
            total = size > std::numeric_limits<std::uint64_t>::max() - total ? std::numeric_limits<std::uint64_t>::max()
                                                                            : total + size;
        }
        if (auto room = zr_mc::install::space::ensure_room(game_folder, total); !room) co_return std::unexpected(room.error());
        zr_net::download::DownloadOptions download_options;
        download_options.concurrency = std::max(1u, options.concurrency);
        download_options.progress_interval = std::chrono::milliseconds(150);
        download_options.cancel = cancel.child();
        if (progress)
            download_options.progress = std::make_shared<std::function<void(const zr_net::download::DownloadProgress&)>>(
                [progress](const zr_net::download::DownloadProgress& figures) { report(progress, Downloading{figures}); });
        std::vector<fs::path> staged;
        for (const auto& entry : downloads) staged.push_back(entry.path);
        auto downloading = zr_net::download::download_all(std::move(downloads), *client.http(), download_options);
        auto downloaded = co_await std::move(downloading);
        if (!downloaded) {
            // Nothing reached the add-on folder; what arrived whole is not kept either.
            co_await zr_rt::spawn_blocking([&] {
                for (const auto& path : staged) {
                    remove_quietly(path);
                    remove_quietly(zr_net::download::part_path(path));
                }
            });
            co_return std::unexpected(Error::from_download(std::move(downloaded.error())));
        }
    }
    report(progress, Finishing{});

    for (const auto& placement : placements) {
        const auto& version = placement.item->version;
        const auto key = index::record_key(folder_name, placement.file_name);
        const auto new_path = folder / placement.file_name;
        bool keep_disabled = false;
        std::vector<const Scanned*> older;
        for (const auto& addon : scanned) {
            if (addon.path == new_path) continue;
            auto source = sources.find(addon.key);
            if (addon.key == key || (source != sources.end() && source->second.project_id == version.project_id))
                older.push_back(&addon);
        }
        for (const auto* addon : older) {
            if (!addon->enabled) keep_disabled = true;
            std::error_code removed;
            fs::remove(addon->path, removed);
            if (removed) {
                ZR_WARN(install_log, "could not remove the old file", {"path", addon->path},
                        {"error", removed.message()});
                continue;
            }
            report_out.replaced.push_back(addon->file_name);
            if (addon->key != key) addon_index.files.erase(addon->key);
        }

        std::error_code moved;
        fs::create_directories(folder, moved);
        fs::rename(staging / placement.file_name, new_path, moved);
        if (moved) co_return std::unexpected(Error::io(new_path, moved));
        auto final_name = placement.file_name;
        if (keep_disabled) {
            const auto disabled_path = folder / (placement.file_name + ".disabled");
            std::error_code taken;
            if (!fs::exists(fs::symlink_status(disabled_path, taken))) {
                std::error_code renamed;
                fs::rename(new_path, disabled_path, renamed);
                if (!renamed) final_name += ".disabled";
            }
        }
        const auto final_path = folder / final_name;
        std::error_code status_error;
        const auto size = fs::file_size(final_path, status_error);
        if (status_error) co_return std::unexpected(Error::io(final_path, status_error));
        std::string sha1;
        if (placement.sha1 && placement.sha1->size() == 40) {
            sha1 = *placement.sha1;
        } else {
            auto hashing = zr_net::hash::file_digest(final_path, zr_net::hash::HashKind::Sha1);
            auto digest = co_await std::move(hashing);
            if (!digest) co_return std::unexpected(Error::from_download(std::move(digest.error())));
            sha1 = std::move(*digest);
        }
        index::AddonRecord record;
        record.size = size;
        record.modified_ms = modified_ms_of(final_path);
        record.sha1 = std::move(sha1);
        record.source = index::AddonSource{version.project_id, version.id, version.version_number, std::nullopt,
                                           std::nullopt};
        record.looked_up_ms = now_ms();
        addon_index.files[key] = std::move(record);
        report_out.installed.push_back({options.kind, version.project_id, version.id, version.version_number,
                                        std::nullopt, final_name, placement.item->dependency});
    }

    auto saving = zr_rt::spawn_blocking([&] { return index::write_index(index_path, addon_index); });
    auto saved = co_await std::move(saving);
    if (!saved) co_return std::unexpected(std::move(saved.error()));
    report_out.unresolved = std::move(resolved.unresolved);
    co_return report_out;
}

}  // namespace zr_mc::addons::install
