#include "zr_mc/java/detect.hpp"

#include "java/text.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/process.hpp"
#include "zr_rt/runtime.hpp"
#include "zr_rt/time.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/this_coro.hpp>

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace zr_mc::java {

namespace fs = std::filesystem;
namespace asio = boost::asio;

std::string_view to_string(Arch arch) {
    switch (arch) {
        case Arch::X86: return "x86";
        case Arch::X86_64: return "x86_64";
        case Arch::Arm: return "arm";
        case Arch::Aarch64: return "aarch64";
    }
    return "x86_64";
}

std::optional<Arch> normalize_arch(std::string_view raw) {
    auto lowered = text::ascii_lower(text::trim(raw));
    for (std::string_view name : {"x86", "i386", "i486", "i586", "i686", "ia32"})
        if (lowered == name) return Arch::X86;
    for (std::string_view name : {"x64", "amd64", "x86_64", "x86-64"})
        if (lowered == name) return Arch::X86_64;
    for (std::string_view name : {"arm", "arm32", "armv7", "armhf", "armv7l"})
        if (lowered == name) return Arch::Arm;
    for (std::string_view name : {"arm64", "aarch64"})
        if (lowered == name) return Arch::Aarch64;
    return std::nullopt;
}

Arch host_arch() {
#if defined(__i386__)
    return *normalize_arch("x86");
#elif defined(__aarch64__)
    return *normalize_arch("aarch64");
#elif defined(__arm__)
    return *normalize_arch("arm");
#else
    return *normalize_arch("x86_64");
#endif
}

std::string java_problem_code(const JavaProblem& problem) {
    switch (problem.kind) {
        case JavaProblem::Kind::Fine: return "fine";
        case JavaProblem::Kind::Missing: return "missing";
        case JavaProblem::Kind::Broken: return "broken";
        case JavaProblem::Kind::TooOld:
            return "old-" + std::to_string(problem.have) + "-" + std::to_string(problem.limit);
        case JavaProblem::Kind::TooNew:
            return "new-" + std::to_string(problem.have) + "-" + std::to_string(problem.limit);
    }
    return "fine";
}

namespace {
std::string answer_key(std::string_view instance_id, const fs::path& java, const JavaProblem& problem) {
    return std::string(instance_id) + "\n" + java.string() + "\n" + java_problem_code(problem);
}
}  // namespace

bool problem_answered(const AnsweredProblems& answered, std::string_view instance_id, const fs::path& java,
                      const JavaProblem& problem) {
    return answered.contains(answer_key(instance_id, java, problem));
}

void remember_problem_answer(AnsweredProblems& answered, std::string_view instance_id, const fs::path& java,
                             const JavaProblem& problem) {
    answered.insert(answer_key(instance_id, java, problem));
}

}  // namespace zr_mc::java

namespace zr_mc::java::detect {

namespace {

constexpr std::string_view log_target = "zr_mc::java::detect";

bool regular_file(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool file_name_is(const fs::path& path, std::string_view lowered_name) {
    return text::ascii_lower(path.filename().string()) == lowered_name;
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

struct Captured {
    std::string err;
    std::string out;
};

asio::awaitable<std::string> read_stream(zr_rt::Child& child, zr_rt::Stream stream) {
    std::string all;
    while (auto line = co_await child.read_line(stream)) {
        all += *line;
        all += '\n';
    }
    co_return all;
}

asio::awaitable<Captured> capture(zr_rt::Child& child) {
    using namespace asio::experimental::awaitable_operators;
    auto err_task = read_stream(child, zr_rt::Stream::Stderr);
    auto out_task = read_stream(child, zr_rt::Stream::Stdout);
    auto both = std::move(err_task) && std::move(out_task);
    auto [err, out] = co_await std::move(both);
    co_await child.wait();
    co_return Captured{std::move(err), std::move(out)};
}

// Kills the child on every way out of the probe that did not see it exit.
struct KillUnlessDone {
    zr_rt::Child& child;
    bool done = false;
    ~KillUnlessDone() {
        if (!done)
            child.kill_group(SIGKILL);
    }
};

}  // namespace

fs::path console_java(const fs::path& path) {
    if (file_name_is(path, "javaw.exe")) {
        auto beside = path.parent_path() / "java.exe";
        if (regular_file(beside))
            return beside;
    }
    return path;
}

fs::path windowed_java(const fs::path& path) {
    if (file_name_is(path, "java.exe")) {
        auto beside = path.parent_path() / "javaw.exe";
        if (regular_file(beside))
            return beside;
    }
    return path;
}

asio::awaitable<std::expected<JavaInfo, Error>> probe_java(fs::path java) {
    co_return co_await probe_java(std::move(java), std::chrono::seconds(probe_limit_seconds));
}

asio::awaitable<std::expected<JavaInfo, Error>> probe_java(fs::path java, std::chrono::milliseconds limit) {
    auto exe = console_java(java);
    zr_rt::ProcessOptions options;
    options.program = exe;
    options.args = {"-XshowSettings:properties", "-version"};
    options.stdin_mode = zr_rt::Stdio::Null;
    options.stdout_mode = zr_rt::Stdio::Pipe;
    options.stderr_mode = zr_rt::Stdio::Pipe;
    options.new_process_group = true;
    auto executor = co_await asio::this_coro::executor;
    auto child = zr_rt::spawn_process(executor, std::move(options));
    if (!child)
        co_return std::unexpected(Error::java("cannot run " + exe.string() + ": " + child.error().message()));
    KillUnlessDone guard{*child};
    auto task = capture(*child);
    auto captured = co_await zr_rt::timeout(limit, std::move(task));
    if (!captured)
        co_return std::unexpected(Error::java(exe.string() + " did not answer in time"));
    guard.done = true;
    auto output = text::sanitize_utf8(captured->err) + "\n" + text::sanitize_utf8(captured->out);
    auto info = parse_java_properties(output);
    if (!info)
        co_return std::unexpected(Error::java(exe.string() + " is not a working Java"));
    co_return std::move(*info);
}

std::optional<std::uint32_t> parse_major_version(std::string_view version) {
    auto rest = text::trim(version);
    while (!rest.empty() && rest.front() == '"')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '"')
        rest.remove_suffix(1);
    if (rest.starts_with("1."))
        rest.remove_prefix(2);
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(rest[i] - '0');
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::optional<JavaInfo> parse_java_properties(std::string_view output) {
    std::map<std::string, std::string, std::less<>> properties;
    for (auto raw : split_lines(output)) {
        auto line = text::trim(raw);
        auto separator = line.find(" = ");
        if (separator == std::string_view::npos)
            continue;
        auto key = std::string(text::trim(line.substr(0, separator)));
        auto value = std::string(text::trim(line.substr(separator + 3)));
        properties.try_emplace(std::move(key), std::move(value));
    }
    JavaInfo info;
    if (auto found = properties.find("java.version"); found != properties.end()) {
        info.version = found->second;
    } else {
        constexpr std::string_view marker = "version \"";
        auto at = output.find(marker);
        if (at == std::string_view::npos)
            return std::nullopt;
        auto start = at + marker.size();
        auto end = output.find('"', start);
        if (end == std::string_view::npos)
            return std::nullopt;
        info.version = std::string(output.substr(start, end - start));
    }
    auto major = parse_major_version(info.version);
    if (!major || *major == 0)
        return std::nullopt;
    info.major = *major;
    if (auto found = properties.find("os.arch"); found != properties.end())
        info.arch = normalize_arch(found->second);
    if (auto found = properties.find("java.vendor"); found != properties.end())
        info.vendor = found->second;
    else if (auto vm = properties.find("java.vm.vendor"); vm != properties.end())
        info.vendor = vm->second;
    return info;
}

void push_home_candidates(std::string_view exe_name, const fs::path& home, std::vector<fs::path>& out) {
    out.push_back(home / "bin" / exe_name);
    out.push_back(home / "jre" / "bin" / exe_name);
    out.push_back(home / "Contents" / "Home" / "bin" / exe_name);
}

std::vector<fs::path> subfolders(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return out;
    for (fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        std::error_code status_error;
        if (fs::is_directory(it->path(), status_error))
            out.push_back(it->path());
    }
    return out;
}

namespace {

std::optional<fs::path> home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home);
    if (auto* entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return fs::path(entry->pw_dir);
    return std::nullopt;
}

}  // namespace

std::vector<fs::path> find_java_installs() {
    std::vector<fs::path> candidates;
    if (const char* java_home = std::getenv("JAVA_HOME"))
        push_home_candidates("java", fs::path(java_home), candidates);
    auto home = home_folder();
    if (const char* path_var = std::getenv("PATH")) {
        std::string_view rest(path_var);
        while (true) {
            auto colon = rest.find(':');
            auto entry = rest.substr(0, colon);
            fs::path folder(entry);
            if (home && (entry == "~" || entry.starts_with("~/")))
                folder = *home / fs::path(entry.substr(entry.size() > 1 ? 2 : 1));
            auto java = folder / "java";
            if (regular_file(java) && access(java.c_str(), X_OK) == 0)
                candidates.push_back(java);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    std::vector<fs::path> noted;
    if (home) {
        noted.push_back(*home / ".jdks");
        noted.push_back(*home / ".sdkman" / "candidates" / "java");
    }
    for (const char* fixed : {"/usr/lib/jvm", "/usr/lib64/jvm", "/usr/java", "/opt/java", "/opt/jdk"})
        noted.emplace_back(fixed);
    for (const auto& folder : subfolders("/opt")) {
        auto name = text::ascii_lower(text::sanitize_utf8(folder.filename().string()));
        if (name.find("jdk") != std::string::npos || name.find("jre") != std::string::npos ||
            name.find("java") != std::string::npos)
            push_home_candidates("java", folder, candidates);
    }
    for (const auto& folder : noted)
        for (const auto& sub : subfolders(folder))
            push_home_candidates("java", sub, candidates);

    std::vector<fs::path> cleaned;
    std::vector<fs::path> seen;
    for (auto& candidate : candidates) {
        if (!regular_file(candidate))
            continue;
        std::error_code ec;
        auto key = fs::canonical(candidate, ec);
        if (ec)
            key = candidate;
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(std::move(key));
        cleaned.push_back(std::move(candidate));
    }
    return cleaned;
}

asio::awaitable<std::optional<JavaInstall>> probe_path_candidate(fs::path candidate) {
    auto info = co_await probe_java(candidate);
    if (!info) {
        ZR_DEBUG(log_target, "skipping Java candidate", {"path", candidate}, {"error", to_string(info.error())});
        co_return std::nullopt;
    }
    co_return JavaInstall{windowed_java(candidate), std::move(info->version), std::move(info->vendor), info->major,
                          info->arch, std::nullopt};
}

namespace {

template <class T>
asio::awaitable<std::vector<T>> join_present(std::vector<zr_rt::JoinHandle<std::optional<T>>> handles) {
    std::vector<T> out;
    for (auto& handle : handles) {
        auto joined = co_await handle.join();
        if (joined && *joined)
            out.push_back(std::move(**joined));
    }
    co_return out;
}

}  // namespace

asio::awaitable<std::vector<JavaInstall>> probe_all() {
    std::vector<fs::path> candidates;
    try {
        candidates = co_await zr_rt::spawn_blocking([] { return find_java_installs(); });
    } catch (...) {
        candidates.clear();
    }
    auto executor = co_await asio::this_coro::executor;
    std::vector<zr_rt::JoinHandle<std::optional<JavaInstall>>> probes;
    for (auto& candidate : candidates)
        probes.push_back(zr_rt::spawn(executor, probe_path_candidate(candidate), "java probe"));
    co_return co_await join_present(std::move(probes));
}

std::optional<JavaInstall> pick_system_java(std::vector<JavaInstall> installs, std::uint32_t required) {
    auto host = host_arch();
    std::vector<JavaInstall> exact;
    for (auto& install : installs)
        if (install.major == required)
            exact.push_back(install);
    if (!exact.empty()) {
        std::stable_sort(exact.begin(), exact.end(), [&](const JavaInstall& a, const JavaInstall& b) {
            return (a.arch == host) && !(b.arch == host);
        });
        return exact.front();
    }
    if (required < 17)
        return std::nullopt;
    std::vector<JavaInstall> newer;
    for (auto& install : installs)
        if (install.major > required)
            newer.push_back(install);
    if (newer.empty())
        return std::nullopt;
    std::stable_sort(newer.begin(), newer.end(), [&](const JavaInstall& a, const JavaInstall& b) {
        if (a.major != b.major)
            return a.major < b.major;
        return (a.arch == host) && !(b.arch == host);
    });
    return newer.front();
}

asio::awaitable<std::optional<JavaInstall>> best_system_java(std::uint32_t required) {
    auto all = co_await probe_all();
    co_return pick_system_java(std::move(all), required);
}

std::optional<fs::path> java_home_of(const fs::path& executable) {
    auto folder = executable.parent_path();
    if (folder.empty() || folder == executable)
        return std::nullopt;
    if (text::ascii_lower(folder.filename().string()) != "bin")
        return std::nullopt;
    auto home = folder.parent_path();
    if (home.empty() || home == folder)
        return std::nullopt;
    return home;
}

std::optional<std::string> release_value(const ReleaseEntries& entries, std::string_view key) {
    auto found = entries.find(key);
    if (found == entries.end() || found->second.empty() || text::ascii_lower(found->second) == "n/a")
        return std::nullopt;
    return found->second;
}

std::optional<ReleaseInfo> parse_release_file(std::string_view contents) {
    ReleaseEntries entries;
    for (auto raw : split_lines(contents)) {
        auto line = text::trim(raw);
        auto equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        auto key = text::trim(line.substr(0, equals));
        auto value = text::trim(line.substr(equals + 1));
        while (!value.empty() && value.front() == '"')
            value.remove_prefix(1);
        while (!value.empty() && value.back() == '"')
            value.remove_suffix(1);
        entries.try_emplace(std::string(key), std::string(text::trim(value)));
    }
    auto version = release_value(entries, "JAVA_VERSION");
    if (!version)
        return std::nullopt;
    auto major = parse_major_version(*version);
    if (!major || *major == 0)
        return std::nullopt;
    ReleaseInfo info;
    info.java_version = *version;
    info.runtime_version = release_value(entries, "JAVA_RUNTIME_VERSION");
    info.implementor = release_value(entries, "IMPLEMENTOR");
    if (auto arch = release_value(entries, "OS_ARCH"))
        info.arch = normalize_arch(*arch);
    return info;
}

std::optional<ReleaseInfo> read_release_info(const fs::path& executable) {
    auto home = java_home_of(executable);
    if (!home)
        return std::nullopt;
    std::vector<fs::path> places{*home / "release"};
    if (text::ascii_lower(home->filename().string()) == "jre" && home->has_parent_path() &&
        home->parent_path() != *home)
        places.push_back(home->parent_path() / "release");
    for (const auto& place : places) {
        auto contents = text::read_file(place);
        if (!contents || !text::valid_utf8(*contents))
            continue;
        return parse_release_file(*contents);
    }
    return std::nullopt;
}

asio::awaitable<std::optional<JavaInstall>> probe_candidate(JavaCandidate candidate) {
    if (candidate.release && candidate.release->arch) {
        if (auto major = parse_major_version(candidate.release->java_version); major && *major != 0)
            co_return JavaInstall{windowed_java(candidate.path), candidate.release->java_version,
                                  candidate.release->implementor, *major, candidate.release->arch, std::nullopt};
    }
    auto info = co_await probe_java(candidate.path);
    if (!info) {
        ZR_DEBUG(log_target, "skipping Java candidate", {"path", candidate.path},
                 {"error", to_string(info.error())});
        co_return std::nullopt;
    }
    co_return JavaInstall{windowed_java(candidate.path), std::move(info->version), std::move(info->vendor),
                          info->major, info->arch, std::nullopt};
}

namespace {

// Code points that are neither letters nor digits in the texts vendors write: ASCII
// punctuation and blanks, Latin-1 signs and the general punctuation block. Other non-ASCII
// characters count as letters, so a vendor word is never split inside a name.
bool is_separator(char32_t cp) {
    if (cp < 0x80)
        return !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9'));
    if (cp >= 0xA0 && cp <= 0xBF)
        return true;
    if (cp == 0xD7 || cp == 0xF7)
        return true;
    return (cp >= 0x2000 && cp <= 0x206F) || cp == 0x3000;
}

std::vector<std::string> vendor_words(const std::string& lowered) {
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < lowered.size();) {
        auto c = static_cast<unsigned char>(lowered[i]);
        std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        n = std::min(n, lowered.size() - i);
        char32_t cp = c < 0x80 ? c : (c & (0x7F >> n));
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(lowered[i + k]) & 0x3F);
        if (is_separator(cp)) {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current.append(lowered, i, n);
        }
        i += n;
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

}  // namespace

std::string strip_company_suffix(std::string_view text) {
    std::string out(text);
    for (std::string_view suffix : {", Inc.", " Inc.", ", Inc", " Inc", " Corporation", " Corp."})
        if (out.ends_with(suffix))
            out.resize(out.size() - suffix.size());
    return out;
}

std::optional<std::string> java_vendor_name(std::string_view vendor) {
    auto trimmed = text::trim(vendor);
    if (trimmed.empty() || text::ascii_lower(trimmed) == "n/a")
        return std::nullopt;
    auto lowered = text::ascii_lower(trimmed);
    auto words = vendor_words(lowered);
    auto has_word = [&](std::string_view word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    auto contains = [&](std::string_view part) { return lowered.find(part) != std::string::npos; };
    if (contains("adoptium") || contains("temurin")) return "Eclipse Temurin";
    if (contains("adoptopenjdk")) return "AdoptOpenJDK";
    if (has_word("microsoft")) return "Microsoft";
    if (has_word("azul")) return "Azul Zulu";
    if (has_word("amazon")) return "Amazon Corretto";
    if (contains("amazon.com")) return "Amazon Corretto";
    if (has_word("bellsoft")) return "BellSoft Liberica";
    if (contains("graalvm")) return "GraalVM";
    if (has_word("ibm") || contains("business machines")) return "IBM Semeru";
    if (has_word("red") && has_word("hat")) return "Red Hat";
    if (has_word("jetbrains")) return "JetBrains";
    if (has_word("sap")) return "SapMachine";
    if (has_word("oracle")) return "Oracle";
    if (has_word("mojang")) return "Mojang";
    return std::string(text::trim(strip_company_suffix(trimmed)));
}

fs::path java_executable(const fs::path& path, bool not_windows) {
    std::error_code ec;
    if (!fs::is_directory(path, ec))
        return path;
    std::vector<std::string_view> names;
    if (not_windows)
        names = {"java"};
    else
        names = {"javaw.exe", "java.exe"};
    const fs::path places[] = {path, path / "bin", path / "Contents" / "Home" / "bin", path / "jre" / "bin"};
    for (const auto& place : places)
        for (auto name : names)
            if (regular_file(place / name))
                return place / name;
    return path;
}

}  // namespace zr_mc::java::detect
