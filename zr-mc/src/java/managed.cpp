#include "zr_mc/java/managed.hpp"

#include "java/text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_rt/runtime.hpp"

#include <algorithm>

namespace zr_mc::java::managed {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using gamefiles::sibling_with_suffix;

namespace {

constexpr std::string_view log_target = "zr_mc::java::managed";

bool exists_no_follow(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::optional<RuntimeMarker> read_marker_blocking(const fs::path& folder) {
    auto body = text::read_file(folder / runtime::marker_file_name);
    if (!body)
        return std::nullopt;
    return runtime::parse_marker(*body);
}

std::vector<fs::path> sorted_subfolders(const fs::path& folder) {
    auto out = detect::subfolders(folder);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<ManagedRuntimeInfo> list_managed_runtimes(const fs::path& root, paths::OsKind os) {
    std::vector<ManagedRuntimeInfo> out;
    for (const auto& component_dir : sorted_subfolders(root / "runtimes")) {
        auto component = component_dir.filename().string();
        if (!text::valid_utf8(component) || component.starts_with('.'))
            continue;
        for (const auto& folder : sorted_subfolders(component_dir)) {
            auto platform = folder.filename().string();
            if (!text::valid_utf8(platform) || platform.find('.') != std::string::npos)
                continue;
            if (auto recovered = recover_interrupted_swap(folder); !recovered)
                ZR_WARN(log_target, "could not finish a runtime swap", {"error", to_string(recovered.error())},
                        {"root", folder});
            auto marker = read_marker_blocking(folder);
            if (!marker)
                continue;
            auto java = runtime::runtime_java_path(folder, os);
            if (!regular_file(java))
                continue;
            ManagedRuntimeInfo info;
            info.component = component;
            info.platform = platform;
            info.folder = folder;
            info.java = java;
            info.version = marker->version;
            info.manifest_sha1 = marker->manifest_sha1;
            if (auto next = read_marker_blocking(sibling_with_suffix(folder, ".next"));
                next && next->manifest_sha1 != marker->manifest_sha1)
                info.staged = StagedBuild{next->version, next->manifest_sha1};
            auto described = runtime::managed_java(folder, os, component, platform, marker->version);
            info.major = described.major;
            info.arch = described.arch;
            out.push_back(std::move(info));
        }
    }
    return out;
}

std::expected<std::uint64_t, Error> remove_runtime(const fs::path& folder) {
    auto gone = sibling_with_suffix(folder, ".gone");
    std::error_code ec;
    if (exists_no_follow(gone)) {
        fs::remove_all(gone, ec);
        if (ec)
            return std::unexpected(Error::io(gone, ec));
    }
    std::uint64_t freed = 0;
    if (exists_no_follow(folder)) {
        freed += gamefiles::dir_size(folder);
        fs::rename(folder, gone, ec);
        if (ec)
            return std::unexpected(Error::io(folder, ec));
    }
    for (const char* suffix : {".next", ".old"}) {
        auto sibling = sibling_with_suffix(folder, suffix);
        if (!exists_no_follow(sibling))
            continue;
        freed += gamefiles::dir_size(sibling);
        fs::remove_all(sibling, ec);
        if (ec)
            ZR_DEBUG(log_target, "removed later", {"error", ec.message()}, {"dir", sibling});
    }
    fs::remove_all(gone, ec);
    if (ec)
        ZR_DEBUG(log_target, "the removed runtime is deleted later", {"error", ec.message()});
    std::error_code ignored;
    if (fs::is_empty(folder.parent_path(), ignored) && !ignored)
        fs::remove(folder.parent_path(), ignored);
    return freed;
}

std::expected<void, Error> recover_interrupted_swap(const fs::path& folder) {
    auto next = sibling_with_suffix(folder, ".next");
    auto old = sibling_with_suffix(folder, ".old");
    auto gone = sibling_with_suffix(folder, ".gone");
    std::error_code ec;
    if (!exists_no_follow(folder)) {
        if (read_marker_blocking(next)) {
            fs::rename(next, folder, ec);
            if (ec)
                return std::unexpected(Error::io(folder, ec));
            ZR_INFO(log_target, "finished an interrupted runtime update", {"root", folder});
        } else if (exists_no_follow(old)) {
            fs::rename(old, folder, ec);
            if (ec)
                return std::unexpected(Error::io(folder, ec));
            ZR_INFO(log_target, "undid an interrupted runtime update", {"root", folder});
        }
    }
    if (exists_no_follow(folder) && exists_no_follow(old))
        fs::remove_all(old, ec);
    if (exists_no_follow(gone))
        fs::remove_all(gone, ec);
    return {};
}

std::expected<SwapOutcome, Error> swap_staged_runtime(const fs::path& folder) {
    if (auto recovered = recover_interrupted_swap(folder); !recovered)
        return std::unexpected(std::move(recovered.error()));
    auto next = sibling_with_suffix(folder, ".next");
    auto old = sibling_with_suffix(folder, ".old");
    auto staged = read_marker_blocking(next);
    if (!staged)
        return SwapOutcome{SwapOutcome::Kind::NothingStaged, {}};
    std::error_code ec;
    if (exists_no_follow(old)) {
        fs::remove_all(old, ec);
        if (ec) {
            ZR_INFO(log_target, "an earlier runtime is still in use; the update waits", {"error", ec.message()});
            return SwapOutcome{SwapOutcome::Kind::InUse, {}};
        }
    }
    bool had_folder = exists_no_follow(folder);
    if (had_folder) {
        fs::rename(folder, old, ec);
        if (ec) {
            ZR_INFO(log_target, "runtime in use; the update waits", {"error", ec.message()}, {"root", folder});
            return SwapOutcome{SwapOutcome::Kind::InUse, {}};
        }
    }
    fs::rename(next, folder, ec);
    if (!ec) {
        if (had_folder) {
            fs::remove_all(old, ec);
            if (ec)
                ZR_DEBUG(log_target, "the previous runtime is removed later", {"error", ec.message()});
        }
        ZR_INFO(log_target, "Java runtime updated", {"root", folder}, {"version", staged->version});
        return SwapOutcome{SwapOutcome::Kind::Swapped, staged->version};
    }
    ZR_WARN(log_target, "could not move the staged runtime; keeping the old one", {"error", ec.message()});
    if (had_folder) {
        std::error_code back;
        fs::rename(old, folder, back);
        if (back)
            return std::unexpected(Error::io(folder, back));
    }
    return SwapOutcome{SwapOutcome::Kind::InUse, {}};
}

std::size_t seed_staged_runtime(const fs::path& installed, const fs::path& staged,
                                const std::map<std::string, RuntimeFile>& files) {
    auto kept = text::read_file(installed / runtime::manifest_file_name);
    if (!kept)
        return 0;
    auto old_manifest = runtime::parse_runtime_manifest(*kept);
    if (!old_manifest)
        return 0;
    std::size_t placed = 0;
    for (const auto& [relative, file] : files) {
        if (file.type != "file" || !file.downloads)
            continue;
        auto before = old_manifest->files.find(relative);
        if (before == old_manifest->files.end() || !before->second.downloads ||
            before->second.downloads->raw.sha1 != file.downloads->raw.sha1)
            continue;
        auto source = safe_join_relative(installed, relative);
        auto target = safe_join_relative(staged, relative);
        if (!source || !target)
            continue;
        if (exists_no_follow(*target))
            continue;
        std::error_code ec;
        // Only the runtime's own regular files are carried over, never what a link points at.
        auto status = fs::symlink_status(*source, ec);
        if (ec || !fs::is_regular_file(status))
            continue;
        auto size = fs::file_size(*source, ec);
        if (ec || size != file.downloads->raw.size)
            continue;
        fs::create_directories(target->parent_path(), ec);
        if (ec)
            continue;
        fs::create_hard_link(*source, *target, ec);
        if (ec) {
            ec.clear();
            fs::copy_file(*source, *target, ec);
            if (ec)
                continue;
        }
        ++placed;
    }
    return placed;
}

asio::awaitable<std::expected<StagedBuild, Error>> stage_runtime_update(runtime::GamePaths game,
                                                                        std::string component,
                                                                        std::string platform_key,
                                                                        runtime::RuntimeEntry entry,
                                                                        runtime::EnsureOptions options) {
    if (auto checked = check_component(component); !checked)
        co_return std::unexpected(std::move(checked.error()));
    auto folder = runtime::runtime_dir(game.data_dir, component, platform_key);
    if (!folder)
        co_return std::unexpected(std::move(folder.error()));
    auto next = sibling_with_suffix(*folder, ".next");
    StagedBuild build{entry.version.name, entry.manifest.sha1};
    if (auto marker = co_await runtime::read_marker(next); marker && marker->manifest_sha1 == entry.manifest.sha1)
        co_return build;
    auto marker_path = next / runtime::marker_file_name;
    std::error_code ec;
    fs::remove(marker_path, ec);
    if (ec)
        co_return std::unexpected(Error::io(marker_path, ec));
    auto manifest = co_await runtime::fetch_runtime_manifest(game, entry.manifest, next, options.cancel);
    if (!manifest)
        co_return std::unexpected(std::move(manifest.error()));
    std::size_t seeded = 0;
    try {
        const auto& files = manifest->files;
        auto installed = *folder;
        seeded = co_await zr_rt::spawn_blocking([&] { return seed_staged_runtime(installed, next, files); });
    } catch (const std::exception&) {
        seeded = 0;
    }
    auto file_count = manifest->files.size();
    auto installed = co_await runtime::install_runtime_files(options.progress, next, game, std::move(*manifest),
                                                             options.cancel, runtime::CheckLevel::Full);
    if (!installed)
        co_return std::unexpected(std::move(installed.error()));
    RuntimeMarker marker{component, platform_key, entry.version.name, entry.manifest.sha1};
    auto write = runtime::write_marker(next, std::move(marker));
    auto written = co_await std::move(write);
    if (!written)
        co_return std::unexpected(std::move(written.error()));
    ZR_INFO("zr_mc::java::managed", "Java runtime update staged", {"component", component},
            {"platform", platform_key}, {"version", entry.version.name}, {"seeded", seeded}, {"files", file_count});
    co_return build;
}

}  // namespace zr_mc::java::managed
