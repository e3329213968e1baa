#include "overlay/mod_install.hpp"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "zr_log/log.hpp"
#include "zr_mc/mods/scan.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/download.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/lock.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zorvanta_launcher_lib::overlay {

namespace fs = std::filesystem;
namespace asio = boost::asio;

namespace {

constexpr std::string_view install_target = "zorvanta_launcher_lib::overlay";

std::mutex published_mutex;
std::vector<OverlayJar> published;
std::mutex own_mutex;
std::optional<OverlayJar> own;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_text(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = lower_ascii(c);
    return out;
}

bool hex_of(std::string_view text, std::size_t length) {
    return text.size() == length && std::ranges::all_of(text, [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// A relative path of plain components: no root, no "..", no backslash or control character.
bool safe_relative(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    std::size_t at = 0;
    while (at <= path.size()) {
        auto end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const auto part = path.substr(at, end - at);
        if (part.empty() || part == "." || part == "..") return false;
        at = end + 1;
    }
    return std::ranges::none_of(path, [](char c) { return c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

void write_record(const fs::path& game_folder, const std::vector<std::string>& jars) {
    if (auto written = write_overlay_record(game_folder, jars); !written)
        ZR_WARN(install_target, "the overlay mod's record was not saved", {"error", zr_mc::to_string(written.error())});
}

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}


std::expected<std::string, std::string> sha1_of_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::unexpected("cannot read " + path.string());
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    std::string chunk(1 << 16, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        if (in.gcount() > 0) hasher.update(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
    }
    return zr_net::hash::hex_digest(std::move(hasher));
}

}  // namespace

std::vector<OverlayJar> published_overlay_jars() {
    std::lock_guard lock(published_mutex);
    return published;
}

bool replace_published_overlay_jars(std::vector<OverlayJar> jars) {
    std::lock_guard lock(published_mutex);
    if (jars == published) return false;
    published = std::move(jars);
    return true;
}

void set_own_overlay_jar(OverlayJar jar) {
    std::lock_guard lock(own_mutex);
    if (!own) own = std::move(jar);
}

std::optional<OverlayJar> own_overlay_jar() {
    std::lock_guard lock(own_mutex);
    return own;
}

std::optional<OverlayJar> best_jar_for(std::span<const OverlayJar> jars, std::string_view game_version) {
    for (const auto& jar : jars)
        if (jar.minecraft == game_version) return jar;
    for (const auto& jar : jars) {
        if (!jar.range) continue;
        std::string_view range = *jar.range;
        std::size_t at = 0;
        while (at < range.size()) {
            auto end = range.find_first_of(", ", at);
            if (end == std::string_view::npos) end = range.size();
            if (range.substr(at, end - at) == game_version) return jar;
            at = end + 1;
        }
    }
    return std::nullopt;
}

std::expected<void, std::string> check_overlay_jar_file(const OverlayJar& jar) {
    const auto& file = jar.file;
    const bool https = std::ranges::any_of(file.urls, [](const std::string& u) { return u.starts_with("https://"); });
    if (!safe_relative(file.path)) return std::unexpected("overlay jar for " + jar.version + ": an unsafe file path");
    if (!https) return std::unexpected("overlay jar for " + jar.version + ": no https address");
    if (!hex_of(file.sha256, 64) || !hex_of(file.sha1, 40)) return std::unexpected(std::string("overlay jar without its hashes"));
    return {};
}

asio::awaitable<std::expected<fs::path, std::string>> fetch_overlay_jar(const OverlayJar& jar, const fs::path& cache_folder,
                                                                       const zr_net::client::HttpClient& client,
                                                                       commands::CancelToken cancel) {
    if (auto checked = check_overlay_jar_file(jar); !checked) co_return std::unexpected(checked.error());
    const auto sha256 = lower_text(jar.file.sha256);
    const auto sha1 = lower_text(jar.file.sha1);
    const auto target = cache_folder / "overlay" / (sha256 + ".jar");
    // One lock per cached file, so two starts never write the same jar at once.
    auto guard = co_await zr_rt::lock_for_path(target)->lock();
    zr_net::download::Download entry;
    for (const auto& url : jar.file.urls)
        if (url.starts_with("https://") || url.starts_with("http://")) entry.urls.push_back(url);
    if (entry.urls.empty()) co_return std::unexpected(std::string("file reference without a usable URL"));
    entry.path = target;
    entry.size = jar.file.size;
    entry.expected = zr_net::hash::Checksum{sha256, zr_net::hash::HashKind::Sha256};
    zr_net::download::DownloadOptions options;
    options.concurrency = 1;
    if (cancel.is_cancelled()) co_return std::unexpected(std::string("cancelled"));
    auto fetched = co_await zr_net::download::download_file(std::move(entry), client, options);
    if (!fetched) co_return std::unexpected(zr_net::error::to_string(fetched.error()));
    auto digest = co_await zr_rt::spawn_blocking([&] { return sha1_of_file(target); });
    if (!digest) co_return std::unexpected(digest.error());
    if (*digest != sha1) co_return std::unexpected("overlay jar for " + jar.version + ": hash mismatch");
    co_return target;
}

std::size_t remove_partial_fabric_api(const fs::path& mods_folder) {
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(mods_folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = lower_text(it->path().filename().string());
        if (!name.starts_with("fabric-api") || !name.ends_with(".part") || !regular_file(it->path())) continue;
        std::error_code gone;
        if (fs::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

bool overlay_jar_present(bool wanted, const fs::path& game_folder) {
    if (!wanted) return false;
    for (const auto& name : recorded_jars(game_folder))
        if (regular_file(game_folder / "mods" / name)) return true;
    return false;
}

InstallAnswer install_overlay_mod(const fs::path& game_folder, zr_mc::loaders::LoaderKind loader,
                                  const std::optional<OverlayJar>& jar, const std::optional<fs::path>& fetched, bool wanted,
                                  bool may_ask_for_fabric_api) {
    const auto mods = game_folder / "mods";
    auto recorded = recorded_jars(game_folder);
    auto remove_recorded = [&](const std::string& keep) {
        std::vector<std::string> left;
        for (const auto& name : recorded) {
            if (name == keep) continue;
            std::error_code ec;
            fs::remove(mods / name, ec);
            if (ec) {
                ZR_WARN(install_target, "an overlay jar could not be removed", {"error", ec.message()}, {"file", name});
                left.push_back(name);
            }
        }
        if (!keep.empty()) left.push_back(keep);
        if (left != recorded) write_record(game_folder, left);
        recorded = std::move(left);
    };
    if (!wanted || loader != zr_mc::loaders::LoaderKind::Fabric) {
        remove_recorded({});
        return {false, true, false};
    }
    if (!jar || !fetched) return {false, true, overlay_jar_present(true, game_folder)};
    if (jar->fabric_api) {
        const auto scan = zr_mc::mods::scan::scan_mods_folder(mods);
        const bool have_api =
            zr_mc::mods::scan::declares_mod(scan, "fabric-api") || zr_mc::mods::scan::declares_mod(scan, "fabric");
        if (!have_api) {
            if (may_ask_for_fabric_api) return {true, false, false};
            // The mod cannot load without it: the game starts without the overlay.
            remove_recorded({});
            return {false, true, false};
        }
    }
    const std::string name = "zorvanta-overlay-" + lower_text(jar->file.sha256).substr(0, 12) + ".jar";
    std::error_code ec;
    fs::create_directories(mods, ec);
    const auto part = mods / (name + ".tmp");
    fs::copy_file(*fetched, part, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(part, mods / name, ec);
    if (ec) {
        fs::remove(part, ec);
        ZR_WARN(install_target, "the overlay mod could not be put in place", {"error", ec.message()});
        return {false, true, overlay_jar_present(true, game_folder)};
    }
    remove_recorded(name);
    return {false, true, true};
}

std::optional<std::string> fast_packs_property(bool mod_in_place, bool official_pack, bool player_switch, bool content_flag) {
    if (mod_in_place && official_pack && player_switch && content_flag) return std::string("-Dzorvanta.overlay.fastpacks=on");
    return std::nullopt;
}

}  // namespace zorvanta_launcher_lib::overlay
