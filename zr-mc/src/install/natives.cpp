#include "zr_mc/install/natives.hpp"

#include "install/zip.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/resolve.hpp"

#include <zr_net/hash.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zr_mc::install::natives {
namespace {

constexpr std::string_view natives_placeholder = "${natives_directory}";
constexpr std::string_view library_path_prefix = "-Djava.library.path=${natives_directory}";

// Every text of the version's JVM arguments, plain or conditional, in order.
template <class F>
void for_each_jvm_value(const version::resolve::ResolvedVersion& version, F visit) {
    for (const auto& argument : version.arguments.jvm) {
        if (const auto* plain = std::get_if<std::string>(&argument)) {
            if (!visit(*plain)) return;
        } else {
            for (const auto& value : std::get<version::model::ConditionalArgument>(argument).value.texts)
                if (!visit(value)) return;
        }
    }
}

// Whether the file at `path` has exactly `size` bytes with this CRC-32 (a read failure: no).
bool same_file(const std::filesystem::path& path, std::uint64_t size, std::uint32_t crc) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || std::filesystem::file_size(path, error) != size || error)
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        auto got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return done == bytes.size() && zip::crc32_of(bytes) == crc;
}

}  // namespace

std::optional<std::string> natives_subdir_name(std::string_view text) {
    auto start = text.find_first_not_of("/\\");
    if (start == std::string_view::npos) return std::nullopt;
    auto end = text.find_last_not_of("/\\");
    auto name = text.substr(start, end - start + 1);
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return std::nullopt;
    if (!check_component(name)) return std::nullopt;
    return std::string(name);
}

std::vector<std::string> natives_subdirs(const version::resolve::ResolvedVersion& version) {
    std::vector<std::string> folders;
    for_each_jvm_value(version, [&](const std::string& value) {
        for (auto at = value.find(natives_placeholder); at != std::string::npos;
             at = value.find(natives_placeholder, at + 1)) {
            auto rest = std::string_view(value).substr(at + natives_placeholder.size());
            auto stop = rest.find_first_of(" \t\n\r\f\v\":;");
            auto name = natives_subdir_name(rest.substr(0, stop));
            if (name && std::find(folders.begin(), folders.end(), *name) == folders.end()) folders.push_back(*name);
        }
        return true;
    });
    return folders;
}

std::optional<std::string> library_path_subdir(const version::resolve::ResolvedVersion& version) {
    std::optional<std::string> found;
    for_each_jvm_value(version, [&](const std::string& value) {
        if (!value.starts_with(library_path_prefix)) return true;
        found = natives_subdir_name(std::string_view(value).substr(library_path_prefix.size()));
        return false;
    });
    return found;
}

bool is_native_library_name(std::string_view file_name) {
    std::string name(file_name);
    for (auto& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (auto at = name.rfind(".so."); at != std::string::npos) {
        auto tail = std::string_view(name).substr(at + 4);
        if (!tail.empty() && std::all_of(tail.begin(), tail.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return true;
    }
    for (std::string_view suffix : {".dll", ".so", ".dylib", ".jnilib"})
        if (name.ends_with(suffix)) return true;
    return false;
}

std::string natives_key(const std::filesystem::path& root, const version::resolve::ResolvedVersion& version,
                        const version::rules::Platform& platform, const std::vector<NativeJar>& jars) {
    std::string fingerprint = std::string(version::rules::to_string(platform.os)) + "|" +
                              std::string(version::rules::to_string(platform.arch)) + "|";
    if (auto subdir = library_path_subdir(version)) fingerprint += *subdir;
    auto libraries = root / "libraries";
    for (const auto& jar : jars) {
        auto relative = jar.path.lexically_relative(libraries);
        bool inside = !relative.empty() && *relative.begin() != "..";
        std::string text = (inside ? relative : jar.path).string();
        std::replace(text.begin(), text.end(), '\\', '/');
        fingerprint += "|" + text + (jar.flat ? ":flat" : ":tree");
    }
    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    hasher.update(fingerprint);
    return version.id + "-" + zr_net::hash::hex_digest(std::move(hasher)).substr(0, 10);
}

std::expected<void, Error> extract_natives(const NativeJar& jar, const std::filesystem::path& target) {
    auto archive = zip::Archive::open(jar.path);
    if (!archive) {
        if (archive.error().io) return std::unexpected(Error::io(jar.path, archive.error().code));
        return std::unexpected(Error::archive(jar.path, archive.error().message));
    }
    std::uint64_t unpacked = 0;
    for (const auto& entry : archive->entries()) {
        if (entry.raw_name.empty() || entry.raw_name.back() == '/' || entry.raw_name.back() == '\\') continue;
        std::string name = zip::is_valid_utf8(entry.raw_name) ? entry.raw_name : zip::cp437_to_utf8(entry.raw_name);
        std::replace(name.begin(), name.end(), '\\', '/');
        bool excluded = std::any_of(jar.exclude.begin(), jar.exclude.end(),
                                    [&](const std::string& prefix) { return !prefix.empty() && name.starts_with(prefix); });
        if (excluded) continue;
        std::filesystem::path destination;
        if (jar.flat) {
            if (!is_native_library_name(name)) continue;
            auto file_name = name.substr(name.rfind('/') + 1);
            auto checked = check_component(file_name);
            if (!checked) return std::unexpected(checked.error());
            destination = target / file_name;
        } else {
            auto joined = safe_join_relative(target, name);
            if (!joined) return std::unexpected(joined.error());
            destination = std::move(*joined);
        }
        if (entry.size <= entry_size_limit && same_file(destination, entry.size, entry.crc32)) continue;
        unpacked += entry.size;
        if (unpacked > jar_size_limit)
            return std::unexpected(Error::archive(jar.path, name + ": the jar unpacks to more than the limit"));
        auto bytes = archive->read(entry, entry_size_limit);
        if (!bytes) return std::unexpected(Error::archive(jar.path, name + ": " + bytes.error()));
        auto written = paths::write_file_atomic(destination, std::span<const std::uint8_t>(*bytes));
        if (!written) return std::unexpected(written.error());
    }
    return {};
}

std::expected<void, Error> run_natives_job(const NativesJob& job) {
    namespace fs = std::filesystem;
    auto make_folder = [](const fs::path& folder) -> std::expected<void, Error> {
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) return std::unexpected(Error::io(folder, error));
        return {};
    };
    if (auto made = make_folder(job.base); !made) return made;
    for (const auto& name : job.folders)
        if (auto made = make_folder(job.base / name); !made) return made;
    auto target = job.target_name ? job.base / *job.target_name : job.base;
    if (auto made = make_folder(target); !made) return made;
    std::uint64_t done = 0;
    for (const auto& jar : job.jars) {
        if (job.cancel.is_cancelled()) return std::unexpected(Error::cancelled());
        if (auto unpacked = extract_natives(jar, target); !unpacked) return unpacked;
        ++done;
        if (job.progress) job.progress(done, job.jars.size());
    }
    return {};
}

}  // namespace zr_mc::install::natives
