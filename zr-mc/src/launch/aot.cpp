#include "zr_mc/launch/aot.hpp"

#include "text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/hash.hpp"

#include <algorithm>
#include <charconv>
#include <sys/stat.h>

namespace zr_mc::launch::aot {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view log_target = "zr_mc::launch::aot";

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool is_hex_key(std::string_view text) {
    return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

std::string name_text(const fs::path& path) { return text::replace_invalid_utf8(path.filename().native()); }

}  // namespace

std::string_view to_string(PlanKind kind) {
    switch (kind) {
        case PlanKind::Off: return "off";
        case PlanKind::Use: return "use";
        case PlanKind::Train: return "train";
    }
    return "off";
}

std::string sanitize_instance_id(std::string_view instance_id) {
    std::string out;
    for (std::size_t at = 0; at < instance_id.size();) {
        auto [c, length] = text::decode(instance_id, at);
        bool kept = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9') || c == U'-';
        out.push_back(kept ? static_cast<char>(c) : '_');
        at += length;
    }
    return out;
}

fs::path aot_file_path(const fs::path& folder, std::string_view instance_id, std::string_view key,
                       std::string_view suffix) {
    return folder / (sanitize_instance_id(instance_id) + "." + std::string(key) + "." + std::string(suffix));
}

std::vector<std::string> split_classpath(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0; start <= text.size();) {
        auto end = std::min(text.find(':', start), text.size());
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string file_fingerprint(const fs::path& path) {
    auto shown = text::replace_invalid_utf8(path.native());
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return shown + " -";
    std::uint64_t nanoseconds = 0;
    if (info.st_mtim.tv_sec >= 0)
        nanoseconds = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000ull +
                      static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
    return shown + " " + std::to_string(static_cast<std::uint64_t>(info.st_size)) + " " + std::to_string(nanoseconds);
}

std::optional<std::string> aot_cache_key(const command::GameCommand& command, std::uint32_t java_major,
                                         const fs::path& java_home, const fs::path& client_jar) {
    const auto& args = command.args;
    const auto main = command.main_class_index;
    if (java_major < 25 || command.prefix_len != 0 || main == 0 || main >= args.size() ||
        args[main] != fabric_main_class)
        return std::nullopt;
    constexpr std::string_view refused[] = {"-javaagent", "-agentlib", "-agentpath", "-XX:AOT", "-XX:SharedArchiveFile",
                                            "-XX:ArchiveClassesAtExit", "-XX:+AutoCreateSharedArchive", "-Xshare",
                                            "-Djava.system.class.loader", "-Dfabric.gameJarPath.client="};
    for (std::size_t i = 0; i < main; ++i)
        for (auto prefix : refused)
            if (args[i].starts_with(prefix))
                return std::nullopt;
    auto option = std::find_if(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(main), [](const std::string& a) {
        return a == "--class-path" || a == "-classpath" || a == "-cp";
    });
    // Not found gives main + 1; the value must come before the main class too.
    auto value_index = static_cast<std::size_t>(option - args.begin()) + 1;
    if (value_index >= main)
        return std::nullopt;
    auto parts = split_classpath(args[value_index]);
    if (parts.empty() || fs::path(parts.back()) != client_jar)
        return std::nullopt;

    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    auto line = [&](std::string_view piece) {
        hasher.update(piece);
        hasher.update(std::string_view("\n"));
    };
    line(command.program);
    line(text::read_file(java_home / "release").value_or(""));
    line(file_fingerprint(java_home / "lib" / "modules"));
    constexpr std::string_view left_out[] = {"-Dzorvanta.", "-Dminecraft.launcher.version=", "-Xms", "-Xmx"};
    for (std::size_t i = 0; i < main; ++i)
        if (std::none_of(std::begin(left_out), std::end(left_out),
                         [&](std::string_view prefix) { return args[i].starts_with(prefix); }))
            line(args[i]);
    for (const auto& part : parts)
        line(file_fingerprint(part));
    return zr_net::hash::hex_digest(std::move(hasher)).substr(0, 16);
}

AotPlan plan_aot_cache(const fs::path& folder, std::string_view instance_id, std::string_view key,
                       bool training_allowed) {
    const auto prefix = sanitize_instance_id(instance_id) + ".";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = name_text(it->path());
        if (!name.starts_with(prefix))
            continue;
        auto rest = std::string_view(name).substr(prefix.size());
        auto part = rest.substr(0, rest.find('.'));
        if (!is_hex_key(part) || part == key)
            continue;
        std::error_code removal;
        fs::remove(it->path(), removal);
        if (removal)
            ZR_DEBUG(log_target, "outdated AOT cache file kept for now", {"error", removal.message()},
                     {"path", it->path()});
        else
            ZR_INFO(log_target, "removed an outdated AOT cache file", {"path", it->path()});
    }
    auto cache = aot_file_path(folder, instance_id, key, "aot");
    if (regular_file(cache))
        return {PlanKind::Use, cache};
    auto configuration = aot_file_path(folder, instance_id, key, "aotconf");
    if (regular_file(configuration) || !training_allowed)
        return {PlanKind::Off, {}};
    auto tries = read_tries(folder, instance_id, key);
    if (tries.usable && tries.count < 3)
        return {PlanKind::Train, configuration};
    return {PlanKind::Off, {}};
}

Tries parse_tries(std::string_view content) {
    auto trimmed = text::trim(content);
    if (trimmed == "x")
        return {false, 0};
    if (trimmed.starts_with('+'))
        trimmed.remove_prefix(1);
    std::uint32_t count = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), count);
    if (trimmed.empty() || error != std::errc{} || end != trimmed.data() + trimmed.size())
        return {true, 3};
    return {true, count};
}

Tries read_tries(const fs::path& folder, std::string_view instance_id, std::string_view key) {
    auto content = text::read_file(aot_file_path(folder, instance_id, key, "tries"));
    if (!content)
        return {true, 0};
    return parse_tries(*content);
}

std::vector<std::string> recorded_jvm_args(const std::vector<std::string>& jvm_args) {
    std::vector<std::string> kept;
    for (const auto& argument : jvm_args)
        if (!argument.starts_with("-XX:AOTMode=") && !argument.starts_with("-XX:AOTConfiguration=") &&
            argument != "-Xlog:aot*=off,cds*=off" && !argument.starts_with("-Dzorvanta.") &&
            !argument.starts_with("-Xms"))
            kept.push_back(argument);
    return kept;
}

std::expected<void, Error> prepare_training_files(const fs::path& folder, std::string_view instance_id,
                                                  std::string_view key, const fs::path& java,
                                                  const std::vector<std::string>& jvm_args) {
    auto tries = read_tries(folder, instance_id, key);
    std::uint64_t count = tries.usable ? std::uint64_t{tries.count} + 1 : 4;
    if (auto written = paths::write_file_atomic(aot_file_path(folder, instance_id, key, "tries"), std::to_string(count));
        !written)
        return written;
    if (auto written = paths::write_file_atomic(aot_file_path(folder, instance_id, key, "java"),
                                                text::replace_invalid_utf8(java.native()));
        !written)
        return written;
    return paths::write_file_atomic(aot_file_path(folder, instance_id, key, "args"),
                                    java_argument_file_text(recorded_jvm_args(jvm_args)));
}

void give_up_aot_cache(const fs::path& folder, std::string_view instance_id, std::string_view key) {
    for (std::string_view suffix : {"aot", "aotconf", "args", "java"}) {
        std::error_code ignored;
        fs::remove(aot_file_path(folder, instance_id, key, suffix), ignored);
    }
    if (auto written = paths::write_file_atomic(aot_file_path(folder, instance_id, key, "tries"), std::string_view("x"));
        !written)
        ZR_DEBUG(log_target, "AOT give-up marker not written", {"error", to_string(written.error())});
}

std::vector<PendingAotCache> pending_cache_creations(const fs::path& folder) {
    std::vector<PendingAotCache> pending;
    std::error_code ec;
    std::vector<std::string> bases;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = name_text(it->path());
        if (name.ends_with(".aotconf"))
            bases.push_back(name.substr(0, name.size() - 8));
    }
    // The creation task works through them in a stable order.
    std::sort(bases.begin(), bases.end());
    for (const auto& base : bases) {
        auto dot = base.rfind('.');
        if (dot == std::string::npos)
            continue;
        PendingAotCache entry{base.substr(0, dot), base.substr(dot + 1), folder / (base + ".aotconf"),
                              folder / (base + ".args"), folder / (base + ".aot"), {}};
        auto java = text::read_file(folder / (base + ".java"));
        if (!java)
            continue;
        entry.java = std::string(text::trim(*java));
        std::error_code status;
        if (!regular_file(entry.java) || !regular_file(entry.args) || fs::exists(fs::symlink_status(entry.aot, status)))
            continue;
        pending.push_back(std::move(entry));
    }
    return pending;
}

std::vector<std::string> aot_use_options(const fs::path& cache) {
    return {"-XX:AOTCache=" + text::replace_invalid_utf8(cache.native()), "-Xlog:aot*=off,cds*=off"};
}

std::vector<std::string> aot_training_options(const fs::path& configuration, const fs::path& client_jar) {
    return {"-XX:AOTMode=record", "-XX:AOTConfiguration=" + text::replace_invalid_utf8(configuration.native()),
            "-Xlog:aot*=off,cds*=off", "-Dfabric.gameJarPath.client=" + text::replace_invalid_utf8(client_jar.native())};
}

}  // namespace zr_mc::launch::aot
