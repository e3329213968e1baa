#include "zr_mc/launch/aot.hpp"

#include "java/text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/hash.hpp"

#include <charconv>
#include <sys/stat.h>

namespace zr_mc::launch::aot {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view log_target = "zr_mc::launch::aot";
constexpr std::string_view extensions[] = {"aot", "aotconf", "tries", "java", "args", "aot.part"};

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// Path, size and modification time: enough to see that a file was replaced.
std::string identity(const fs::path& path) {
    struct stat info {};
    std::string out = path.string();
    if (::stat(path.c_str(), &info) == 0)
        out += "|" + std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
               std::to_string(info.st_mtim.tv_nsec);
    return out;
}

// The number of training starts in a `tries` text; "x" (given up) and other text count as 3.
std::uint32_t tries_of(const std::optional<std::string>& text) {
    if (!text)
        return 0;
    std::string_view trimmed(*text);
    while (!trimmed.empty() && (trimmed.back() == '\n' || trimmed.back() == ' '))
        trimmed.remove_suffix(1);
    std::uint32_t count = 0;
    auto [end, error] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), count);
    if (error != std::errc{} || end != trimmed.data() + trimmed.size())
        return 3;
    return count;
}

}  // namespace

std::string_view to_string(PlanKind kind) {
    switch (kind) {
        case PlanKind::Off: return "off";
        case PlanKind::Use: return "use";
        case PlanKind::Train: return "train";
    }
    return "off";
}

std::string setup_name(std::string_view instance_id) {
    std::string out(instance_id);
    for (auto& c : out)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            c = '_';
    return out;
}

fs::path setup_file(const fs::path& folder, std::string_view setup, std::string_view key, std::string_view extension) {
    return folder / (std::string(setup) + "." + std::string(key) + "." + std::string(extension));
}

std::optional<std::string> aot_key(const std::vector<std::string>& arguments, std::size_t main_class_index,
                                   std::uint32_t java_major, const fs::path& java, const fs::path& java_home,
                                   const fs::path& game_jar) {
    if (java_major < 25 || main_class_index >= arguments.size() || arguments[main_class_index] != fabric_main_class)
        return std::nullopt;
    constexpr std::string_view refused[] = {"-javaagent", "-agentlib", "-agentpath", "-XX:AOT", "-XX:SharedArchiveFile",
                                            "-XX:ArchiveClassesAtExit", "-XX:+AutoCreateSharedArchive", "-Xshare",
                                            "-Djava.system.class.loader", "-Dfabric.gameJarPath.client="};
    std::optional<std::string> class_path;
    for (std::size_t i = 0; i < main_class_index; ++i) {
        const auto& argument = arguments[i];
        for (auto prefix : refused)
            if (argument.starts_with(prefix))
                return std::nullopt;
        if ((argument == "-cp" || argument == "-classpath" || argument == "--class-path") && i + 1 < main_class_index)
            class_path = arguments[i + 1];
    }
    if (!class_path)
        return std::nullopt;
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= class_path->size()) {
        auto end = class_path->find(':', start);
        if (end == std::string::npos)
            end = class_path->size();
        entries.push_back(class_path->substr(start, end - start));
        start = end + 1;
    }
    if (entries.empty() || fs::path(entries.back()) != game_jar)
        return std::nullopt;

    zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
    auto feed = [&](std::string_view piece) {
        hasher.update(piece);
        hasher.update(std::string_view("\0", 1));
    };
    feed(java.string());
    feed(java::text::read_file(java_home / "release").value_or(""));
    feed(identity(java_home / "lib" / "modules"));
    constexpr std::string_view left_out[] = {"-Dzorvanta.", "-Dminecraft.launcher.version=", "-Xms", "-Xmx"};
    for (std::size_t i = 0; i < main_class_index; ++i) {
        const auto& argument = arguments[i];
        if (std::none_of(std::begin(left_out), std::end(left_out),
                         [&](std::string_view prefix) { return argument.starts_with(prefix); }))
            feed(argument);
    }
    for (const auto& entry : entries)
        feed(identity(entry));
    return zr_net::hash::hex_digest(std::move(hasher)).substr(0, 16);
}

AotPlan tidy_aot_cache(const fs::path& folder, std::string_view instance_id, std::string_view key, bool enough_space) {
    auto setup = setup_name(instance_id);
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = it->path().filename().string();
        if (!name.starts_with(setup + "."))
            continue;
        auto rest = std::string_view(name).substr(setup.size() + 1);
        auto dot = rest.find('.');
        if (dot != 16)
            continue;
        auto extension = rest.substr(dot + 1);
        if (std::find(std::begin(extensions), std::end(extensions), extension) == std::end(extensions) ||
            rest.substr(0, dot) == key)
            continue;
        std::error_code removal;
        fs::remove(it->path(), removal);
        if (removal)
            ZR_DEBUG(log_target, "outdated AOT cache file kept for now", {"path", it->path()}, {"error", removal.message()});
        else
            ZR_INFO(log_target, "removed an outdated AOT cache file", {"path", it->path()});
    }
    auto cache = setup_file(folder, setup, key, "aot");
    if (regular_file(cache))
        return {PlanKind::Use, cache};
    auto configuration = setup_file(folder, setup, key, "aotconf");
    if (!enough_space || regular_file(configuration))
        return {PlanKind::Off, {}};
    if (tries_of(java::text::read_file(setup_file(folder, setup, key, "tries"))) < 3)
        return {PlanKind::Train, configuration};
    return {PlanKind::Off, {}};
}

std::string argument_file(const std::vector<std::string>& arguments) {
    std::string out;
    for (const auto& argument : arguments) {
        out += '"';
        for (char c : argument) {
            if (c == '"' || c == '\\')
                out += '\\';
            if (c == '\n') {
                out += "\\n";
                continue;
            }
            out += c;
        }
        out += "\"\n";
    }
    return out;
}

std::expected<void, Error> write_training_files(const fs::path& folder, std::string_view setup, std::string_view key,
                                                const fs::path& java, const std::vector<std::string>& arguments) {
    auto tries_path = setup_file(folder, setup, key, "tries");
    auto previous = java::text::read_file(tries_path);
    std::uint32_t tries = previous ? tries_of(previous) : 0;
    if (previous && previous->starts_with("x"))
        tries = 3;
    if (auto written = paths::write_file_atomic(tries_path, std::to_string(tries + 1)); !written)
        return written;
    if (auto written = paths::write_file_atomic(setup_file(folder, setup, key, "java"), java.string()); !written)
        return written;
    return paths::write_file_atomic(setup_file(folder, setup, key, "args"), argument_file(arguments));
}

void give_up_setup(const fs::path& folder, std::string_view setup, std::string_view key) {
    for (std::string_view extension : {"aot", "aotconf", "args", "java"}) {
        std::error_code ignored;
        fs::remove(setup_file(folder, setup, key, extension), ignored);
    }
    if (auto written = paths::write_file_atomic(setup_file(folder, setup, key, "tries"), std::string_view("x")); !written)
        ZR_DEBUG(log_target, "AOT give-up marker not written", {"error", to_string(written.error())});
}

std::vector<AotJob> pending_trainings(const fs::path& folder) {
    std::vector<AotJob> jobs;
    std::error_code ec;
    std::vector<fs::path> configurations;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".aotconf")
            configurations.push_back(it->path());
    std::sort(configurations.begin(), configurations.end());
    for (const auto& configuration : configurations) {
        auto stem = configuration.stem().string();  // <setup>.<key>
        auto dot = stem.rfind('.');
        if (dot == std::string::npos)
            continue;
        AotJob job{stem.substr(0, dot), stem.substr(dot + 1), configuration, {}, {}, {}};
        job.args = setup_file(folder, job.setup, job.key, "args");
        job.aot = setup_file(folder, job.setup, job.key, "aot");
        auto java = java::text::read_file(setup_file(folder, job.setup, job.key, "java"));
        std::error_code status;
        if (!java || !fs::exists(job.args, status) || fs::exists(job.aot, status))
            continue;
        job.java = *java;
        jobs.push_back(std::move(job));
    }
    return jobs;
}

}  // namespace zr_mc::launch::aot
