#include "zr_mc/java/runtime.hpp"

#include "java/json_read.hpp"
#include "java/text.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/java/managed.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/client.hpp"
#include "zr_rt/runtime.hpp"

#include <sys/stat.h>

namespace zr_mc::java::runtime {

namespace fs = std::filesystem;
namespace asio = boost::asio;
using zr_json::Json;
using zr_json::Read;
using zr_json::RecordSource;

namespace {

constexpr std::string_view log_target = "zr_mc::java::runtime";

template <class T, class Reader>
Read<T> required(const RecordSource& source, std::string_view key, std::size_t index, Reader reader) {
    const Json* value = source.find(key, index);
    if (!value)
        return std::unexpected(zr_json::missing_field(key));
    return reader(*value);
}

Read<RemoteFile> read_remote_file(const Json& value) {
    auto source = RecordSource::open(value, "RemoteFile", 3);
    if (!source)
        return std::unexpected(source.error());
    auto sha1 = required<std::string>(*source, "sha1", 0, zr_json::read_string);
    if (!sha1) return std::unexpected(sha1.error());
    auto size = required<std::uint64_t>(*source, "size", 1, zr_json::read_u64);
    if (!size) return std::unexpected(size.error());
    auto url = required<std::string>(*source, "url", 2, zr_json::read_string);
    if (!url) return std::unexpected(url.error());
    return RemoteFile{std::move(*sha1), *size, std::move(*url)};
}

Read<RuntimeVersion> read_runtime_version(const Json& value) {
    auto source = RecordSource::open(value, "RuntimeVersion", 2);
    if (!source)
        return std::unexpected(source.error());
    auto name = required<std::string>(*source, "name", 0, zr_json::read_string);
    if (!name) return std::unexpected(name.error());
    auto released = required<std::string>(*source, "released", 1, zr_json::read_string);
    if (!released) return std::unexpected(released.error());
    return RuntimeVersion{std::move(*name), std::move(*released)};
}

Read<RuntimeEntry> read_runtime_entry(const Json& value) {
    auto source = RecordSource::open(value, "RuntimeEntry", 2);
    if (!source)
        return std::unexpected(source.error());
    auto manifest = required<RemoteFile>(*source, "manifest", 0, read_remote_file);
    if (!manifest) return std::unexpected(manifest.error());
    auto version = required<RuntimeVersion>(*source, "version", 1, read_runtime_version);
    if (!version) return std::unexpected(version.error());
    return RuntimeEntry{std::move(*manifest), std::move(*version)};
}

Read<RuntimeFile> read_runtime_file(const Json& value) {
    auto source = RecordSource::open(value, "RuntimeFile", 4);
    if (!source)
        return std::unexpected(source.error());
    RuntimeFile file;
    auto type = required<std::string>(*source, "type", 0, zr_json::read_string);
    if (!type) return std::unexpected(type.error());
    file.type = std::move(*type);
    if (const Json* executable = source->find("executable", 1)) {
        auto flag = zr_json::read_bool(*executable);
        if (!flag) return std::unexpected(flag.error());
        file.executable = *flag;
    }
    if (const Json* downloads = source->find("downloads", 2); downloads && !downloads->is_null()) {
        auto inner = RecordSource::open(*downloads, "RuntimeDownloads", 1);
        if (!inner) return std::unexpected(inner.error());
        auto raw = required<RemoteFile>(*inner, "raw", 0, read_remote_file);
        if (!raw) return std::unexpected(raw.error());
        file.downloads = RuntimeDownloads{std::move(*raw)};
    }
    if (const Json* target = source->find("target", 3); target && !target->is_null()) {
        auto text = zr_json::read_string(*target);
        if (!text) return std::unexpected(text.error());
        file.target = std::move(*text);
    }
    return file;
}

}  // namespace

std::string_view to_string(SwapOutcome::Kind kind) {
    switch (kind) {
        case SwapOutcome::Kind::Swapped: return "swapped";
        case SwapOutcome::Kind::NothingStaged: return "nothing staged";
        case SwapOutcome::Kind::InUse: return "in use";
    }
    return "nothing staged";
}

// ---- Index -------------------------------------------------------------------------------

std::expected<RuntimeIndex, Error> parse_runtime_index(std::string_view body) {
    auto fail = [](std::string message) {
        return std::unexpected(Error::invalid_json("Java runtime index", std::move(message)));
    };
    // A repeated platform or component keeps its last value; a repeated key inside one
    // build's record drops just that record.
    auto document = json_read::parse(body, [](std::size_t depth) {
        return depth <= 2 ? json_read::Repeats::KeepLast : json_read::Repeats::DropRecord;
    });
    if (!document)
        return fail(document.error());
    if (!document->is_object())
        return fail(zr_json::invalid_type(*document, "a map of platforms"));
    RuntimeIndex index;
    for (const auto& [platform, components] : document->items()) {
        if (!components.is_object())
            return fail(zr_json::invalid_type(components, "a map of components"));
        auto& into = index[platform];
        for (const auto& [component, entries] : components.items()) {
            if (!entries.is_array())
                return fail(zr_json::invalid_type(entries, "a sequence of runtime builds"));
            auto& list = into[component];
            for (const auto& element : entries)
                if (auto entry = read_runtime_entry(element))
                    list.push_back(std::move(*entry));
        }
    }
    return index;
}

fs::path runtime_index_cache_path(const fs::path& data_dir) { return data_dir / "meta" / "java_runtime_all.json"; }

asio::awaitable<std::expected<RuntimeIndex, Error>> download_runtime_index(GamePaths game) {
    auto body = co_await zr_net::client::fetch_bytes(*game.client, game.java_runtime_index_url);
    if (!body)
        co_return std::unexpected(Error::from_download(std::move(body.error())));
    std::string_view text(reinterpret_cast<const char*>(body->data()), body->size());
    auto index = parse_runtime_index(text);
    if (!index)
        co_return std::unexpected(std::move(index.error()));
    auto cache = runtime_index_cache_path(game.data_dir);
    auto bytes = std::move(*body);
    auto written = co_await zr_rt::spawn_blocking([&] { return paths::write_file_atomic(cache, std::span(bytes)); });
    if (!written)
        ZR_WARN(log_target, "could not cache the Java runtime index", {"error", to_string(written.error())});
    co_return std::move(*index);
}

asio::awaitable<std::expected<RuntimeIndex, Error>> fetch_runtime_index(GamePaths game, bool offline) {
    std::optional<Error> download_error;
    if (!offline) {
        auto fresh = co_await download_runtime_index(game);
        if (fresh)
            co_return std::move(*fresh);
        ZR_WARN(log_target, "Java runtime index fetch failed, trying the cache", {"error", to_string(fresh.error())});
        download_error = std::move(fresh.error());
    }
    auto cache = runtime_index_cache_path(game.data_dir);
    auto cached = co_await zr_rt::spawn_blocking([&] { return text::read_file(cache); });
    if (!cached) {
        if (download_error)
            co_return std::unexpected(std::move(*download_error));
        co_return std::unexpected(Error::offline());
    }
    co_return parse_runtime_index(*cached);
}

// ---- Manifest ----------------------------------------------------------------------------

std::expected<RuntimeManifest, Error> parse_runtime_manifest(std::string_view body) {
    auto fail = [](std::string message) {
        return std::unexpected(Error::invalid_json("Java runtime manifest", std::move(message)));
    };
    // Every repeated key fails the manifest, except a repeated path, which keeps the later one.
    auto document = json_read::parse(body, [](std::size_t depth) {
        return depth == 2 ? json_read::Repeats::KeepLast : json_read::Repeats::Fail;
    });
    if (!document)
        return fail(document.error());
    if (!document->is_object())
        return fail(zr_json::invalid_type(*document, "struct RuntimeManifest"));
    RuntimeManifest manifest;
    auto files = document->find("files");
    if (files == document->end())
        return manifest;
    if (!files->is_object())
        return fail("files: " + zr_json::invalid_type(*files, "a map"));
    for (const auto& [path, value] : files->items()) {
        auto file = read_runtime_file(value);
        if (!file)
            return fail("files." + path + ": " + file.error());
        manifest.files.insert_or_assign(path, std::move(*file));
    }
    return manifest;
}

asio::awaitable<std::expected<RuntimeManifest, Error>> fetch_runtime_manifest(GamePaths game, RemoteFile manifest,
                                                                               fs::path folder,
                                                                               zr_net::download::CancelToken cancel) {
    auto destination = folder / manifest_file_name;
    auto item = zr_net::download::Download::with_sha1(manifest.url, destination, manifest.sha1);
    item.size = manifest.size;
    zr_net::download::DownloadOptions options;
    options.progress_interval = std::chrono::milliseconds(120);
    options.cancel = cancel;
    options.concurrency = 16;
    options.verify = zr_net::download::VerifyMode::Full;
    auto fetched = co_await zr_net::download::download_file(std::move(item), *game.client, options);
    if (!fetched)
        co_return std::unexpected(Error::from_download(std::move(fetched.error())));
    auto body = co_await zr_rt::spawn_blocking([&]() -> std::expected<std::string, Error> {
        errno = 0;
        auto body = text::read_file(destination);
        if (!body)
            return std::unexpected(Error::io(destination, std::error_code(errno ? errno : EIO, std::generic_category())));
        return std::move(*body);
    });
    if (!body)
        co_return std::unexpected(std::move(body.error()));
    co_return parse_runtime_manifest(*body);
}

// ---- File installation -------------------------------------------------------------------

bool link_stays_inside(std::string_view link, std::string_view target) {
    if (target.empty() || target.starts_with('/') || target.starts_with('\\') ||
        target.find('\0') != std::string_view::npos)
        return false;
    // The link's own folder, as pieces below the runtime folder.
    std::vector<std::string> where;
    std::size_t start = 0;
    while (true) {
        auto end = link.find('/', start);
        if (end == std::string_view::npos)
            break;
        auto piece = link.substr(start, end - start);
        if (!piece.empty() && piece != ".")
            where.emplace_back(piece);
        start = end + 1;
    }
    start = 0;
    while (start <= target.size()) {
        auto end = target.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = target.size();
        auto piece = target.substr(start, end - start);
        if (piece == "..") {
            if (where.empty())
                return false;
            where.pop_back();
        } else if (!piece.empty() && piece != ".") {
            where.emplace_back(piece);
        }
        start = end + 1;
    }
    return true;
}

namespace {

using Links = std::vector<std::pair<fs::path, std::string>>;

bool inside(const fs::path& root, const fs::path& path) {
    auto r = root.begin();
    auto p = path.begin();
    for (; r != root.end(); ++r, ++p)
        if (p == path.end() || *r != *p)
            return false;
    return true;
}

std::expected<void, Error> finalize_runtime_files(const fs::path& folder, const std::vector<fs::path>& executables,
                                                  const Links& links) {
    for (const auto& path : executables) {
        std::error_code ec;
        // Never through a link: a mode change must land on the runtime's own file.
        auto status = fs::symlink_status(path, ec);
        if (ec || !fs::is_regular_file(status))
            continue;
        if ((status.permissions() & (fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec)) !=
            fs::perms::none)
            continue;
        if (::chmod(path.c_str(), 0755) != 0)
            return std::unexpected(Error::io(path, std::error_code(errno, std::generic_category())));
    }
    for (const auto& [path, target] : links) {
        std::error_code ec;
        auto status = fs::symlink_status(path, ec);
        if (!ec && fs::exists(status)) {
            if (fs::is_symlink(status)) {
                auto current = fs::read_symlink(path, ec);
                if (ec)
                    return std::unexpected(Error::io(path, ec));
                if (current == fs::path(target))
                    continue;
                fs::remove(path, ec);
            } else if (fs::is_directory(status)) {
                fs::remove_all(path, ec);
            } else {
                fs::remove(path, ec);
            }
            if (ec)
                return std::unexpected(Error::io(path, ec));
        }
        if (path.has_parent_path()) {
            fs::create_directories(path.parent_path(), ec);
            if (ec)
                return std::unexpected(Error::io(path.parent_path(), ec));
        }
        fs::create_symlink(target, path, ec);
        if (ec)
            return std::unexpected(Error::io(path, ec));
    }
    // A chain of links can lead further than each link's text says; check where they end.
    std::error_code ec;
    auto root = fs::canonical(folder, ec);
    if (ec)
        return std::unexpected(Error::io(folder, ec));
    for (const auto& [path, target] : links) {
        auto resolved = fs::weakly_canonical(path, ec);
        if (ec || !inside(root, resolved)) {
            fs::remove(path, ec);
            return std::unexpected(
                Error::invalid_data("link `" + path.string() + "` leads outside the runtime folder"));
        }
    }
    return {};
}

}  // namespace

asio::awaitable<std::expected<void, Error>> install_runtime_files(zr_net::download::ProgressSink progress,
                                                                  fs::path folder, GamePaths game,
                                                                  RuntimeManifest manifest,
                                                                  zr_net::download::CancelToken cancel,
                                                                  CheckLevel check) {
    std::vector<zr_net::download::Download> items;
    std::vector<fs::path> executables;
    Links links;
    for (const auto& [relative, file] : manifest.files) {
        auto path = safe_join_relative(folder, relative);
        if (!path)
            co_return std::unexpected(std::move(path.error()));
        if (file.type == "directory") {
            std::error_code ec;
            fs::create_directories(*path, ec);
            if (ec)
                co_return std::unexpected(Error::io(*path, ec));
        } else if (file.type == "file") {
            if (!file.downloads)
                continue;
            // A link where a file belongs is taken away, so the check and the write see the
            // runtime's own file and never what the link points at.
            std::error_code ec;
            if (fs::is_symlink(fs::symlink_status(*path, ec)))
                fs::remove(*path, ec);
            const auto& raw = file.downloads->raw;
            auto item = zr_net::download::Download::with_sha1(raw.url, *path, raw.sha1);
            item.size = raw.size;
            item.executable = file.executable;
            items.push_back(std::move(item));
            if (file.executable)
                executables.push_back(*path);
        } else if (file.type == "link") {
            if (!file.target)
                continue;
            if (!link_stays_inside(relative, *file.target))
                co_return std::unexpected(Error::invalid_data("unsafe link target `" + *file.target + "` of `" +
                                                              relative + "`"));
            links.emplace_back(*path, *file.target);
        } else {
            ZR_DEBUG(log_target, "ignoring runtime entry", {"name", relative}, {"kind", file.type});
        }
    }
    zr_net::download::DownloadOptions options;
    options.progress_interval = std::chrono::milliseconds(120);
    options.cancel = cancel;
    options.concurrency = game.background ? 2 : 16;
    options.progress = progress;
    options.verify = check == CheckLevel::SizeOnly ? zr_net::download::VerifyMode::Size
                                                   : zr_net::download::VerifyMode::Full;
    auto downloaded = co_await zr_net::download::download_all(std::move(items), *game.client, options);
    if (!downloaded) {
        if (downloaded.error().kind == zr_net::error::DownloadErrorKind::Cancelled)
            co_return std::unexpected(Error::cancelled());
        co_return std::unexpected(Error::from_download(std::move(downloaded.error())));
    }
    std::expected<void, Error> finalized;
    try {
        finalized = co_await zr_rt::spawn_blocking([&] { return finalize_runtime_files(folder, executables, links); });
    } catch (const std::exception& error) {
        co_return std::unexpected(Error::java(std::string("runtime finalization task failed: ") + error.what()));
    }
    co_return finalized;
}

// ---- Store -------------------------------------------------------------------------------

std::expected<fs::path, Error> runtime_dir(const fs::path& root, std::string_view component,
                                           std::string_view platform) {
    auto checked_component = check_component(component);
    if (!checked_component)
        return std::unexpected(std::move(checked_component.error()));
    auto checked_platform = check_component(platform);
    if (!checked_platform)
        return std::unexpected(std::move(checked_platform.error()));
    return root / "runtimes" / *checked_component / *checked_platform;
}

std::vector<std::string> platform_key(const Platform& platform) {
    using paths::Arch;
    switch (platform.os) {
        case OsKind::Windows:
            if (platform.arch == Arch::X86) return {"windows-x86"};
            if (platform.arch == Arch::X86_64) return {"windows-x64"};
            if (platform.arch == Arch::Aarch64) return {"windows-arm64", "windows-x64", "windows-x86"};
            return {};
        case OsKind::MacOs:
            if (platform.arch == Arch::X86_64) return {"mac-os"};
            if (platform.arch == Arch::Aarch64) return {"mac-os-arm64", "mac-os"};
            return {};
        case OsKind::Linux:
            if (platform.arch == Arch::X86) return {"linux-i386"};
            if (platform.arch == Arch::X86_64) return {"linux"};
            return {};
        case OsKind::Other: return {};
    }
    return {};
}

std::optional<std::uint32_t> component_major_version(std::string_view component) {
    if (component == "jre-legacy") return 8;
    if (component == "java-runtime-alpha") return 16;
    if (component == "java-runtime-beta" || component == "java-runtime-gamma" ||
        component == "java-runtime-gamma-snapshot")
        return 17;
    if (component == "java-runtime-delta") return 21;
    if (component == "java-runtime-epsilon") return 25;
    return std::nullopt;
}

std::optional<RuntimeMarker> parse_marker(std::string_view body) {
    auto document = zr_json::parse_strict(body);
    if (!document)
        return std::nullopt;
    auto source = RecordSource::open(*document, "RuntimeMarker", 4);
    if (!source)
        return std::nullopt;
    RuntimeMarker marker;
    std::pair<std::string_view, std::string*> fields[] = {{"component", &marker.component},
                                                          {"platform", &marker.platform},
                                                          {"version", &marker.version},
                                                          {"manifestSha1", &marker.manifest_sha1}};
    std::size_t index = 0;
    for (auto& [key, into] : fields) {
        auto value = required<std::string>(*source, key, index++, zr_json::read_string);
        if (!value)
            return std::nullopt;
        *into = std::move(*value);
    }
    return marker;
}

std::string marker_json(const RuntimeMarker& marker) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("component");
    writer.string(marker.component);
    writer.key("platform");
    writer.string(marker.platform);
    writer.key("version");
    writer.string(marker.version);
    writer.key("manifestSha1");
    writer.string(marker.manifest_sha1);
    writer.end_object();
    return std::move(writer).text();
}

asio::awaitable<std::optional<RuntimeMarker>> read_marker(fs::path folder) {
    co_return co_await zr_rt::spawn_blocking([&] { return managed::read_marker_blocking(folder); });
}

asio::awaitable<std::expected<void, Error>> write_marker(fs::path folder, RuntimeMarker marker) {
    auto body = marker_json(marker);
    auto path = folder / marker_file_name;
    co_return co_await zr_rt::spawn_blocking([&] { return paths::write_file_synced(path, std::string_view(body)); });
}

namespace {
bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}
}  // namespace

fs::path runtime_java_path(const fs::path& folder, OsKind os) {
    switch (os) {
        case OsKind::Linux:
        case OsKind::Other: return folder / "bin" / "java";
        case OsKind::Windows: {
            auto windowed = folder / "bin" / "javaw.exe";
            auto console = folder / "bin" / "java.exe";
            if (regular_file(windowed)) return windowed;
            if (regular_file(console)) return console;
            return windowed;
        }
        case OsKind::MacOs: {
            auto bundle = folder / "jre.bundle" / "Contents" / "Home" / "bin" / "java";
            auto plain = folder / "bin" / "java";
            if (regular_file(bundle)) return bundle;
            if (regular_file(plain)) return plain;
            return bundle;
        }
    }
    return folder / "bin" / "java";
}

std::optional<Arch> platform_key_arch(std::string_view key) {
    if (key == "linux" || key == "mac-os" || key == "windows-x64") return Arch::X86_64;
    if (key == "linux-i386" || key == "windows-x86") return Arch::X86;
    if (key == "mac-os-arm64" || key == "windows-arm64") return Arch::Aarch64;
    return std::nullopt;
}

JavaInstall managed_java(const fs::path& folder, OsKind os, std::string_view component, std::string_view platform,
                         std::string_view version) {
    JavaInstall install;
    install.path = runtime_java_path(folder, os);
    install.version = std::string(version);
    install.vendor = "Mojang";
    auto major = detect::parse_major_version(version);
    install.major = (major && *major != 0) ? *major : component_major_version(component).value_or(8);
    install.arch = platform_key_arch(platform);
    install.managed = std::make_pair(std::string(component), std::string(platform));
    return install;
}

asio::awaitable<std::optional<JavaInstall>> installed_runtime(fs::path root, Platform platform,
                                                              std::string component) {
    for (const auto& key : platform_key(platform)) {
        auto folder = runtime_dir(root, component, key);
        if (!folder)
            continue;
        co_await finish_interrupted_update(*folder);
        auto marker = co_await read_marker(*folder);
        if (!marker)
            continue;
        auto install = managed_java(*folder, platform.os, component, key, marker->version);
        if (regular_file(install.path))
            co_return install;
    }
    co_return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> is_managed_runtime_path(const fs::path& root,
                                                                           const fs::path& path) {
    auto base = root / "runtimes";
    auto relative_to = [](const fs::path& whole, const fs::path& prefix) -> std::optional<std::vector<fs::path>> {
        auto w = whole.begin();
        for (auto p = prefix.begin(); p != prefix.end(); ++p, ++w) {
            if (p->empty())
                continue;
            if (w == whole.end() || *w != *p)
                return std::nullopt;
        }
        std::vector<fs::path> rest;
        for (; w != whole.end(); ++w)
            if (!w->empty())
                rest.push_back(*w);
        return rest;
    };
    auto rest = relative_to(path, base);
    if (!rest) {
        std::error_code ec;
        auto resolved_path = fs::canonical(path, ec);
        if (ec)
            return std::nullopt;
        auto resolved_base = fs::canonical(base, ec);
        if (ec)
            return std::nullopt;
        rest = relative_to(resolved_path, resolved_base);
        if (!rest)
            return std::nullopt;
    }
    if (rest->size() < 3)
        return std::nullopt;
    auto component = (*rest)[0].string();
    auto platform = (*rest)[1].string();
    if (!text::valid_utf8(component) || !text::valid_utf8(platform))
        return std::nullopt;
    if (platform.find('.') != std::string::npos || component.starts_with('.'))
        return std::nullopt;
    return std::make_pair(component, platform);
}

// ---- Swap wrappers -----------------------------------------------------------------------

asio::awaitable<std::expected<SwapOutcome, Error>> apply_staged_runtime(fs::path folder) {
    try {
        co_return co_await zr_rt::spawn_blocking([&] { return managed::swap_staged_runtime(folder); });
    } catch (const std::exception& error) {
        co_return std::unexpected(Error::java(std::string("runtime swap task failed: ") + error.what()));
    }
}

asio::awaitable<void> finish_interrupted_update(fs::path folder) {
    try {
        auto recovered = co_await zr_rt::spawn_blocking([&] { return managed::recover_interrupted_swap(folder); });
        if (!recovered)
            ZR_WARN(log_target, "could not finish a runtime update", {"error", to_string(recovered.error())},
                    {"root", folder});
    } catch (const std::exception&) {
        // A recovery task that died is tried again at the next look at the folder.
    }
}

// ---- Update schedule ---------------------------------------------------------------------

fs::path update_schedule_path(const fs::path& data_dir) { return data_dir / "meta" / "java-updates.json"; }

UpdateSchedule parse_update_schedule(std::string_view body) {
    auto document = zr_json::parse_strict(body);
    if (!document)
        return {};
    auto source = RecordSource::open(*document, "UpdateSchedule", 2);
    if (!source)
        return {};
    UpdateSchedule schedule;
    std::pair<std::string_view, std::optional<std::int64_t>*> fields[] = {{"lastAttempt", &schedule.last_attempt},
                                                                         {"lastSuccess", &schedule.last_success}};
    std::size_t index = 0;
    for (auto& [key, into] : fields) {
        const Json* value = source->find(key, index++);
        if (!value || value->is_null())
            continue;
        auto number = zr_json::read_i64(*value);
        if (!number)
            return {};
        *into = *number;
    }
    return schedule;
}

UpdateSchedule read_update_schedule(const fs::path& data_dir) {
    auto body = text::read_file(update_schedule_path(data_dir));
    if (!body)
        return {};
    return parse_update_schedule(*body);
}

std::expected<void, Error> write_update_schedule(const UpdateSchedule& schedule, const fs::path& data_dir) {
    zr_json::Writer writer(zr_json::Layout::Pretty);
    writer.begin_object();
    writer.key("lastAttempt");
    if (schedule.last_attempt) writer.number(*schedule.last_attempt); else writer.null();
    writer.key("lastSuccess");
    if (schedule.last_success) writer.number(*schedule.last_success); else writer.null();
    writer.end_object();
    auto body = std::move(writer).text();
    return paths::write_file_synced(update_schedule_path(data_dir), std::string_view(body));
}

bool update_check_due(const UpdateSchedule& schedule, std::int64_t now_ms) {
    auto distance = [now_ms](std::int64_t then) {
        return then > now_ms ? static_cast<std::uint64_t>(then) - static_cast<std::uint64_t>(now_ms)
                             : static_cast<std::uint64_t>(now_ms) - static_cast<std::uint64_t>(then);
    };
    if (schedule.last_success && distance(*schedule.last_success) < 86'400'000ull)
        return false;
    if (schedule.last_attempt && distance(*schedule.last_attempt) < 3'600'000ull)
        return false;
    return true;
}

// ---- Ensuring a runtime ------------------------------------------------------------------

std::optional<std::pair<std::string, RuntimeEntry>> select_runtime_entry(const RuntimeIndex& index,
                                                                          const Platform& platform,
                                                                          std::string_view component) {
    for (const auto& key : platform_key(platform)) {
        auto by_platform = index.find(key);
        if (by_platform == index.end())
            continue;
        auto by_component = by_platform->second.find(std::string(component));
        if (by_component == by_platform->second.end() || by_component->second.empty())
            continue;
        return std::make_pair(key, by_component->second.front());
    }
    return std::nullopt;
}

namespace {

std::expected<JavaInstall, Error> executable_or_error(JavaInstall install, std::string_view component) {
    if (regular_file(install.path))
        return install;
    return std::unexpected(Error::java("runtime " + std::string(component) + " has no Java executable at " +
                                       install.path.string()));
}

asio::awaitable<std::expected<RuntimeIndex, Error>> index_for_ensure(const GamePaths& game, bool installed,
                                                                     const EnsureOptions& options) {
    if (installed && options.prefer_installed) {
        auto cache = runtime_index_cache_path(game.data_dir);
        auto cached = co_await zr_rt::spawn_blocking([&] { return text::read_file(cache); });
        if (cached)
            if (auto index = parse_runtime_index(*cached))
                co_return std::move(*index);
    }
    auto fetch = fetch_runtime_index(game, false);
    auto wrapped = [](asio::awaitable<std::expected<RuntimeIndex, Error>> inner)
        -> asio::awaitable<std::expected<std::expected<RuntimeIndex, Error>, zr_net::error::DownloadError>> {
        co_return co_await std::move(inner);
    };
    auto guarded = wrapped(std::move(fetch));
    auto result = co_await zr_net::download::cancellable(options.cancel, std::move(guarded));
    if (!result)
        co_return std::unexpected(Error::from_download(std::move(result.error())));
    co_return std::move(*result);
}

asio::awaitable<std::expected<JavaInstall, Error>> install_in_place(const GamePaths& game, const fs::path& folder,
                                                                    const std::string& component,
                                                                    const std::string& key, const RuntimeEntry& entry,
                                                                    const EnsureOptions& options, CheckLevel check) {
    auto manifest = co_await fetch_runtime_manifest(game, entry.manifest, folder, options.cancel);
    if (!manifest)
        co_return std::unexpected(std::move(manifest.error()));
    auto installed =
        co_await install_runtime_files(options.progress, folder, game, std::move(*manifest), options.cancel, check);
    if (!installed)
        co_return std::unexpected(std::move(installed.error()));
    RuntimeMarker marker{component, key, entry.version.name, entry.manifest.sha1};
    auto write = write_marker(folder, std::move(marker));
    auto written = co_await std::move(write);
    if (!written)
        co_return std::unexpected(std::move(written.error()));
    co_return executable_or_error(managed_java(folder, game.platform.os, component, key, entry.version.name),
                                  component);
}

}  // namespace

asio::awaitable<std::expected<JavaInstall, Error>> ensure_runtime(GamePaths game, std::string component,
                                                                  EnsureOptions options) {
    if (auto checked = check_component(component); !checked)
        co_return std::unexpected(std::move(checked.error()));
    auto installed = co_await installed_runtime(game.data_dir, game.platform, component);
    auto index = co_await index_for_ensure(game, installed.has_value(), options);
    if (!index)
        co_return std::unexpected(std::move(index.error()));
    auto chosen = select_runtime_entry(*index, game.platform, component);
    if (!chosen)
        co_return std::unexpected(Error::not_supported("Mojang publishes no " + component + " runtime for " +
                                                       paths::to_string(game.platform)));
    auto& [key, entry] = *chosen;
    auto keys = platform_key(game.platform);
    if (keys.empty() || keys.front() != key)
        ZR_INFO(log_target, "using an emulated Java runtime", {"component", component}, {"platform_key", key});
    auto folder = runtime_dir(game.data_dir, component, key);
    if (!folder)
        co_return std::unexpected(std::move(folder.error()));
    co_await finish_interrupted_update(*folder);

    auto next = gamefiles::sibling_with_suffix(*folder, ".next");
    if (auto staged = co_await read_marker(next); staged && staged->manifest_sha1 == entry.manifest.sha1) {
        auto applied = co_await apply_staged_runtime(*folder);
        if (!applied)
            ZR_WARN(log_target, "could not apply the staged Java runtime", {"error", to_string(applied.error())});
        else if (applied->kind == SwapOutcome::Kind::Swapped)
            ZR_INFO(log_target, "staged Java runtime update applied", {"component", component},
                    {"version", applied->version});
        else
            ZR_DEBUG(log_target, "staged Java runtime not applied", {"outcome", std::string(to_string(applied->kind))});
    }

    auto marker = co_await read_marker(*folder);
    bool has_java = regular_file(runtime_java_path(*folder, game.platform.os));
    if (!marker)
        co_return co_await install_in_place(game, *folder, component, key, entry, options, CheckLevel::Full);
    bool same = marker->manifest_sha1 == entry.manifest.sha1;
    if (same) {
        if (has_java && options.prefer_installed)
            co_return managed_java(*folder, game.platform.os, component, key, entry.version.name);
        auto check = (!has_java && options.prefer_installed) ? CheckLevel::SizeOnly : CheckLevel::Full;
        co_return co_await install_in_place(game, *folder, component, key, entry, options, check);
    }
    if (!has_java)
        co_return co_await install_in_place(game, *folder, component, key, entry, options, CheckLevel::Full);
    if (options.prefer_installed) {
        ZR_INFO(log_target, "a newer Java runtime build is available; using the installed one until it is staged",
                {"component", component}, {"installed", marker->version}, {"available", entry.version.name});
        co_return managed_java(*folder, game.platform.os, component, key, marker->version);
    }
    auto staged = co_await managed::stage_runtime_update(game, component, key, entry, options);
    if (!staged)
        co_return std::unexpected(std::move(staged.error()));
    auto swapped = co_await apply_staged_runtime(*folder);
    if (!swapped) {
        ZR_WARN(log_target, "keeping the installed Java runtime", {"error", to_string(swapped.error())});
        co_await finish_interrupted_update(*folder);
        co_return managed_java(*folder, game.platform.os, component, key, marker->version);
    }
    if (swapped->kind != SwapOutcome::Kind::Swapped) {
        ZR_WARN(log_target, "keeping the installed Java runtime", {"outcome", std::string(to_string(swapped->kind))});
        co_return managed_java(*folder, game.platform.os, component, key, marker->version);
    }
    co_return executable_or_error(managed_java(*folder, game.platform.os, component, key, entry.version.name),
                                  component);
}

}  // namespace zr_mc::java::runtime
