#include "zr_mc/loaders/forge/install.hpp"

#include <algorithm>
#include <csignal>
#include <random>

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "text.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/game_paths.hpp"
#include "zr_mc/install/install.hpp"
#include "zr_mc/java/choice.hpp"
#include "zr_mc/loaders/forge/installer.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/safe_path.hpp"
#include "zr_mc/version/resolve.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/process.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

namespace zr_mc::loaders::forge {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

constexpr const char* run_log = "zr_mc::loaders::forge";
constexpr const char* child_log = "zr_mc::loaders::forge::processors";

bool bracketed(std::string_view text, char open, char close) {
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

std::string path_text(const fs::path& path) { return text::replace_invalid_utf8(path.native()); }

Error pattern_error(std::string_view pattern, std::string detail) {
    return Error::invalid_data("installer pattern `" + std::string(pattern) + "`: " + detail);
}

bool regular(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since) {
    auto elapsed = std::chrono::steady_clock::now() - since;
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::string work_folder_name() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(device());
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return zr_net::hash::hex_text(bytes);
}

void send_loader_progress(const install::InstallContext& options, install::InstallStage stage, std::uint64_t done,
                          std::uint64_t total) {
    if (!options.progress || !*options.progress) return;
    install::InstallProgress record;
    record.stage = stage;
    record.figures.files_done = done;
    record.figures.files_total = total;
    (*options.progress)(record);
}

// Removes the run's work folder on every way out.
struct WorkFolder {
    fs::path path;
    ~WorkFolder() {
        if (path.empty()) return;
        std::error_code error;
        fs::remove_all(path, error);
        if (error)
            ZR_DEBUG(run_log, "could not remove installer work folder", {"error", error.message()},
                     {"path", path.string()});
    }
};

asio::awaitable<std::string> read_all(zr_rt::Child& child, zr_rt::Stream stream) {
    std::string all;
    while (auto line = co_await child.read_line(stream)) {
        all += *line;
        all += '\n';
    }
    co_return all;
}

struct ChildOutput {
    std::string out;
    std::string err;
    zr_rt::ExitStatus status;
};

asio::awaitable<ChildOutput> collect(zr_rt::Child& child) {
    using namespace asio::experimental::awaitable_operators;
    auto err_task = read_all(child, zr_rt::Stream::Stderr);
    auto out_task = read_all(child, zr_rt::Stream::Stdout);
    auto both = std::move(err_task) && std::move(out_task);
    auto [err, out] = co_await std::move(both);
    auto status = co_await child.wait();
    co_return ChildOutput{std::move(out), std::move(err), status};
}

// Kills the processor's whole process group unless it was seen to end.
struct KillGroupUnlessDone {
    zr_rt::Child& child;
    bool done = false;
    ~KillGroupUnlessDone() {
        if (!done) child.kill_group(SIGKILL);
    }
};

std::string status_text(const zr_rt::ExitStatus& status) {
    if (status.code) return "exit status: " + std::to_string(*status.code);
    if (status.signal) return "signal: " + std::to_string(*status.signal);
    return "unknown status";
}

std::string joined_args(const std::vector<std::string>& args) {
    std::string all;
    for (const auto& arg : args) {
        if (!all.empty()) all.push_back(' ');
        all += arg;
    }
    return all;
}

asio::awaitable<std::optional<std::string>> digest_of(fs::path path) {
    auto hashing = zr_net::hash::file_digest(std::move(path), zr_net::hash::HashKind::Sha1);
    auto digest = co_await std::move(hashing);
    if (!digest) co_return std::nullopt;
    co_return std::move(*digest);
}

}  // namespace

std::expected<fs::path, Error> artifact_path(std::string_view coordinate, const fs::path& libraries) {
    auto parsed = parse_coordinate(coordinate);
    if (!parsed) return std::unexpected(parsed.error());
    return safe_join_relative(libraries, maven_path(*parsed));
}

std::expected<DataEntries, Error> parse_data_entries(const std::map<std::string, SidedValue>& data,
                                                     const fs::path& libraries) {
    DataEntries entries;
    for (const auto& [key, sided] : data) {
        if (!sided.client) continue;
        const auto& value = *sided.client;
        if (bracketed(value, '[', ']')) {
            auto path = artifact_path(std::string_view(value).substr(1, value.size() - 2), libraries);
            if (!path) return std::unexpected(path.error());
            entries.emplace_back(key, ArtifactValue{std::move(*path)});
        } else if (bracketed(value, '\'', '\'')) {
            entries.emplace_back(key, LiteralValue{value.substr(1, value.size() - 2)});
        } else {
            auto first = value.find_first_not_of('/');
            if (first == std::string::npos) return std::unexpected(Error::invalid_data("installer data value `" + value + "`"));
            entries.emplace_back(key, InstallerFileValue{value.substr(first)});
        }
    }
    return entries;
}

std::expected<DataMap, Error> build_data_map(const DataEntries& entries, const std::map<std::string, fs::path>& extracted,
                                             const RunValues& values) {
    DataMap map;
    map.reserve(entries.size() + 6);
    for (const auto& [key, value] : entries) {
        if (const auto* artifact = std::get_if<ArtifactValue>(&value)) {
            map[key] = path_text(artifact->path);
        } else if (const auto* literal = std::get_if<LiteralValue>(&value)) {
            map[key] = literal->text;
        } else {
            const auto& name = std::get<InstallerFileValue>(value).name;
            auto found = extracted.find(name);
            if (found == extracted.end()) return std::unexpected(Error::invalid_data("installer file `" + name + "` missing"));
            map[key] = path_text(found->second);
        }
    }
    map["SIDE"] = "client";
    map["MINECRAFT_JAR"] = path_text(values.client_jar);
    map["MINECRAFT_VERSION"] = values.profile_minecraft.value_or(values.minecraft);
    map["ROOT"] = path_text(values.root);
    map["INSTALLER"] = path_text(values.installer);
    map["LIBRARY_DIR"] = path_text(values.libraries);
    return map;
}

std::expected<std::string, Error> expand_pattern(std::string_view pattern, const DataMap& map) {
    std::string out;
    std::size_t at = 0;
    // The character after a backslash at `at`, taken as it is.
    auto escape = [&](std::string& into) -> std::expected<void, Error> {
        if (at + 1 >= pattern.size()) return std::unexpected(pattern_error(pattern, "bad escape"));
        const auto length = text::decode(pattern, at + 1).second;
        into.append(pattern.substr(at + 1, length));
        at += 1 + length;
        return {};
    };
    // Characters up to `close`, escapes taken; false when the pattern ends first.
    auto group = [&](char close, std::string& into) -> std::expected<void, Error> {
        while (at < pattern.size()) {
            char c = pattern[at];
            if (c == '\\') {
                if (auto taken = escape(into); !taken) return taken;
                continue;
            }
            if (c == close) {
                ++at;
                return {};
            }
            into.push_back(c);
            ++at;
        }
        return std::unexpected(pattern_error(pattern, std::string("unclosed ") + (close == '}' ? '{' : '\'')));
    };
    while (at < pattern.size()) {
        char c = pattern[at];
        if (c == '\\') {
            if (auto taken = escape(out); !taken) return std::unexpected(taken.error());
        } else if (c == '\'') {
            ++at;
            if (auto done = group('\'', out); !done) return std::unexpected(done.error());
        } else if (c == '{') {
            ++at;
            std::string key;
            if (auto done = group('}', key); !done) return std::unexpected(done.error());
            auto found = map.find(key);
            if (found == map.end()) return std::unexpected(pattern_error(pattern, "unknown key " + key));
            out.append(found->second);
        } else {
            out.push_back(c);
            ++at;
        }
    }
    return out;
}

std::string processor_label(const Processor& processor) {
    std::string name = processor.jar;
    if (auto colon = name.find(':'); colon != std::string::npos) {
        auto rest = name.substr(colon + 1);
        name = rest.substr(0, rest.find(':'));
    }
    auto task = std::ranges::find(processor.args, std::string("--task"));
    if (task != processor.args.end() && task + 1 != processor.args.end()) return name + " (" + *(task + 1) + ")";
    return name;
}

bool runs_on_client(const Processor& processor) {
    return !processor.sides || std::ranges::find(*processor.sides, std::string("client")) != processor.sides->end();
}

std::expected<PreparedProcessor, Error> prepare_processor(const Processor& processor, const DataMap& map,
                                                          const fs::path& libraries) {
    PreparedProcessor prepared;
    auto jar = artifact_path(processor.jar, libraries);
    if (!jar) return std::unexpected(jar.error());
    prepared.jar = *jar;
    prepared.classpath.push_back(*jar);
    for (const auto& coordinate : processor.classpath) {
        auto path = artifact_path(coordinate, libraries);
        if (!path) return std::unexpected(path.error());
        if (std::ranges::find(prepared.classpath, *path) == prepared.classpath.end()) prepared.classpath.push_back(*path);
    }
    auto as_text = [&](const std::string& value) -> std::expected<std::string, Error> {
        if (bracketed(value, '[', ']')) {
            auto path = artifact_path(std::string_view(value).substr(1, value.size() - 2), libraries);
            if (!path) return std::unexpected(path.error());
            return path_text(*path);
        }
        return expand_pattern(value, map);
    };
    for (const auto& arg : processor.args) {
        auto expanded = as_text(arg);
        if (!expanded) return std::unexpected(expanded.error());
        prepared.args.push_back(std::move(*expanded));
    }
    for (const auto& [key, value] : processor.outputs) {
        auto path = as_text(key);
        if (!path) return std::unexpected(path.error());
        auto expected = expand_pattern(value, map);
        if (!expected) return std::unexpected(expected.error());
        prepared.outputs.emplace_back(fs::path(*path), text::ascii_lower(text::trim(*expected)));
    }
    prepared.label = processor_label(processor);
    return prepared;
}

std::string output_tail(std::string_view preferred, std::string_view fallback) {
    auto chosen = text::replace_invalid_utf8(preferred);
    if (text::is_blank(chosen)) chosen = text::replace_invalid_utf8(fallback);
    std::vector<std::string_view> lines;
    std::string_view all = chosen;
    std::size_t start = 0;
    while (start <= all.size()) {
        auto end = all.find('\n', start);
        if (end == std::string_view::npos) end = all.size();
        auto line = all.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!text::is_blank(line)) lines.push_back(line);
        start = end + 1;
    }
    std::string tail;
    for (std::size_t i = lines.size() > 25 ? lines.size() - 25 : 0; i < lines.size(); ++i) {
        if (!tail.empty()) tail.push_back('\n');
        tail.append(lines[i]);
    }
    // At most 4000 code points, counted from the end.
    std::size_t count = 0, cut = tail.size();
    while (cut > 0 && count < 4000) {
        --cut;
        if ((static_cast<unsigned char>(tail[cut]) & 0xC0) != 0x80) ++count;
    }
    return tail.substr(cut);
}

asio::awaitable<std::expected<std::vector<fs::path>, Error>> run_processors(const paths::GamePaths& game,
                                                                            const install::InstallContext& options,
                                                                            ProcessorRun run) {
    using Result = std::expected<std::vector<fs::path>, Error>;
    if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
    auto resolving = version::resolve::resolve_version(game, run.minecraft, run.manifest);
    auto resolved = co_await std::move(resolving);
    if (!resolved) co_return std::unexpected(resolved.error());

    send_loader_progress(options, install::InstallStage::Java, 0, 0);
    java::runtime::EnsureOptions java_options;
    java_options.cancel = options.cancel;
    java_options.offline = options.offline;
    java_options.prefer_installed = options.check != install::CheckLevel::Full;
    auto choosing = java::select_java(game, *resolved, options.java_setting, java_options, options.java_checks);
    auto java = co_await std::move(choosing);
    if (!java) co_return std::unexpected(java.error());
    const auto java_exe = java->path;

    if (!resolved->client || !resolved->client->url || text::is_blank(*resolved->client->url))
        co_return std::unexpected(Error::not_found("client jar of Minecraft " + resolved->id));
    auto client_jar = paths::version_jar_path(run.root, resolved->client_source.value_or(resolved->jar));
    if (!client_jar) co_return std::unexpected(client_jar.error());
    send_loader_progress(options, install::InstallStage::Client, 0, 0);
    {
        zr_net::download::Download download;
        download.urls = {*resolved->client->url};
        download.path = *client_jar;
        download.size = resolved->client->size;
        download.expected = install::expected_sha1(*resolved->client);
        install::FileSet set{{std::move(download)}, install::InstallStage::Client, 1};
        auto fetching = install::ensure_files(game, options, std::move(set));
        auto done = co_await std::move(fetching);
        if (!done) co_return std::unexpected(done.error());
    }

    WorkFolder work;
    {
        const auto folder = run.root / "cache" / "loader-install" / work_folder_name();
        std::error_code error;
        fs::create_directories(folder, error);
        if (error) co_return std::unexpected(Error::io(folder, error));
        work.path = folder;
    }
    // The installer's data files, each once, into the work folder.
    std::vector<InstallerFile> requests;
    std::map<std::string, fs::path> placed;
    for (const auto& [key, value] : run.data) {
        const auto* file = std::get_if<InstallerFileValue>(&value);
        if (!file || placed.contains(file->name)) continue;
        auto destination = safe_join_relative(work.path, file->name);
        if (!destination) co_return std::unexpected(destination.error());
        placed[file->name] = *destination;
        requests.push_back(InstallerFile{file->name, *destination, std::nullopt});
    }
    {
        auto extracting = extract_installer_files_async(run.installer, std::move(requests));
        auto extracted = co_await std::move(extracting);
        if (!extracted) co_return std::unexpected(extracted.error());
    }
    const auto libraries = run.root / "libraries";
    auto map = build_data_map(run.data, placed,
                              RunValues{*client_jar, run.minecraft, run.profile_minecraft, run.root, run.installer, libraries});
    if (!map) co_return std::unexpected(map.error());
    const char separator = game.platform.os == paths::OsKind::Windows ? ';' : ':';
    const auto phase_began = std::chrono::steady_clock::now();

    std::vector<fs::path> outputs;
    for (std::size_t i = 0; i < run.processors.size(); ++i) {
        const auto& processor = *run.processors[i];
        if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
        send_loader_progress(options, install::InstallStage::Loader, std::min(run.total, run.base + i), run.total);
        auto prepared = prepare_processor(processor, *map, libraries);
        if (!prepared) co_return std::unexpected(prepared.error());
        // A step's outputs are checked, and deleted when wrong: each must lie in the data folder.
        for (const auto& [path, sha1] : prepared->outputs) {
            const bool climbs = std::ranges::any_of(path, [](const fs::path& part) { return part == ".."; });
            if (!path.is_absolute() || climbs || !relative_slash_path(run.root, path))
                co_return std::unexpected(Error::invalid_data("installer step " + prepared->label + " names the output " +
                                                              path.string() + " outside the data folder"));
            outputs.push_back(path);
        }

        // Outputs an earlier run left, all with their digests: the step is done already.
        if (!prepared->outputs.empty()) {
            bool skippable = true;
            for (const auto& [path, sha1] : prepared->outputs) {
                if (!regular(path)) {
                    skippable = false;
                    continue;
                }
                auto hashing = digest_of(path);
                auto digest = co_await std::move(hashing);
                if (digest && *digest == sha1) continue;
                std::error_code ignored;
                fs::remove(path, ignored);
                skippable = false;
            }
            if (skippable) {
                ZR_INFO(run_log, "outputs already valid, skipping", {"processor", prepared->label});
                continue;
            }
        }
        for (const auto& entry : prepared->classpath)
            if (!regular(entry))
                co_return std::unexpected(
                    Error::not_found(entry.string() + " (needed by installer step " + prepared->label + ")"));
        std::expected<std::string, Error> main_class = std::unexpected(Error::cancelled());
        try {
            auto job = [jar = prepared->jar] { return processor_main_class(jar); };
            auto reading = zr_rt::spawn_blocking(job);
            main_class = co_await std::move(reading);
        } catch (const std::exception& error) {
            main_class = std::unexpected(Error::archive(prepared->jar, std::string("manifest task failed: ") + error.what()));
        }
        if (!main_class) co_return std::unexpected(main_class.error());

        const auto step_began = std::chrono::steady_clock::now();
        std::string class_path;
        for (const auto& entry : prepared->classpath) {
            if (!class_path.empty()) class_path.push_back(separator);
            class_path += path_text(entry);
        }
        // Never through a shell: the program and each argument go to the child as they are.
        zr_rt::ProcessOptions spawn;
        spawn.program = java_exe;
        spawn.args = {"-cp", class_path, *main_class};
        spawn.args.insert(spawn.args.end(), prepared->args.begin(), prepared->args.end());
        spawn.working_dir = work.path;
        spawn.stdin_mode = zr_rt::Stdio::Null;
        spawn.stdout_mode = zr_rt::Stdio::Pipe;
        spawn.stderr_mode = zr_rt::Stdio::Pipe;
        spawn.new_process_group = true;
        ZR_DEBUG(child_log, "running installer processor", {"processor", prepared->label}, {"java", java_exe.string()},
                 {"main_class", *main_class}, {"args", joined_args(prepared->args)});
        auto child = zr_rt::spawn_process(co_await asio::this_coro::executor, std::move(spawn));
        if (!child)
            co_return std::unexpected(Error::process("cannot start " + java_exe.string() + " for the installer step " +
                                                     prepared->label + ": " + child.error().message()));
        KillGroupUnlessDone guard{*child};
        // Cancelling kills the step's processes; the wait below then ends.
        auto registration = options.cancel.on_cancel([&child] { child->kill_group(SIGKILL); });
        auto collecting = collect(*child);
        auto finished = co_await zr_rt::timeout(run.time_limit, std::move(collecting));
        if (!finished) {
            co_return std::unexpected(Error::process("installer step " + prepared->label + " did not finish within " +
                                                     std::to_string(std::chrono::duration_cast<std::chrono::minutes>(run.time_limit).count()) +
                                                     " minutes"));
        }
        guard.done = true;
        registration = {};
        if (options.cancel.is_cancelled()) co_return std::unexpected(Error::cancelled());
        if (!finished->status.success()) {
            auto tail = output_tail(finished->err, finished->out);
            ZR_WARN(child_log, "installer processor failed", {"processor", prepared->label},
                    {"status", status_text(finished->status)}, {"tail", tail});
            co_return std::unexpected(Error::process("installer step " + prepared->label + " failed (" +
                                                     status_text(finished->status) + "):\n" + tail));
        }
        ZR_DEBUG(child_log, "installer processor finished", {"processor", prepared->label},
                 {"output", output_tail(finished->out, "")});
        for (const auto& [path, sha1] : prepared->outputs) {
            if (!regular(path))
                co_return std::unexpected(Error::process("installer step " + prepared->label + " did not create " +
                                                         path.string()));
            auto hashing = zr_net::hash::file_digest(path, zr_net::hash::HashKind::Sha1);
            auto digest = co_await std::move(hashing);
            if (!digest) co_return std::unexpected(Error::from_download(digest.error()));
            if (*digest != sha1) {
                std::error_code ignored;
                fs::remove(path, ignored);
                co_return std::unexpected(Error::process("installer step " + prepared->label + " created " +
                                                         path.string() + " with checksum " + *digest + ", expected " +
                                                         sha1));
            }
        }
        ZR_INFO(run_log, "installer step finished", {"processor", prepared->label}, {"elapsed_ms", elapsed_ms(step_began)});
    }
    send_loader_progress(options, install::InstallStage::Loader,
                         std::min<std::uint64_t>(run.total, run.base + run.processors.size()), run.total);
    ZR_INFO(run_log, "installer processors finished", {"id", run.id},
            {"processors", static_cast<std::uint64_t>(run.processors.size())}, {"elapsed_ms", elapsed_ms(phase_began)});
    co_return Result(std::move(outputs));
}

}  // namespace zr_mc::loaders::forge
