#include "zr_data/bundle.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <sstream>

#include "zr_data/files.hpp"
#include "zr_desktop/shortcut.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/mask.hpp"
#include "zr_mc/text.hpp"

namespace zr_data::bundle {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;

namespace {
constexpr std::string_view TARGET = "zr_data::bundle";

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

// The HOME variable when set and not empty, else the account's home folder.
std::optional<std::string> home_folder() {
    if (auto home = environment("HOME")) return home;
    if (auto* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) return std::string(entry->pw_dir);
    return std::nullopt;
}

bool is_folder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string name_text(const fs::path& path) { return zr_mc::text::replace_invalid_utf8(path.filename().native()); }

}  // namespace

std::string_view to_word(BundleFolder folder) {
    switch (folder) {
    case BundleFolder::Downloads: return "downloads";
    case BundleFolder::Desktop: return "desktop";
    case BundleFolder::Home: return "home";
    }
    return "home";
}

std::optional<std::pair<fs::path, BundleFolder>> target_dir() {
    const auto home = home_folder();
    const auto config = environment("XDG_CONFIG_HOME");
    if (auto downloads = zr_desktop::xdg_user_folder("DOWNLOAD", home, config); downloads && is_folder(*downloads))
        return std::pair{*downloads, BundleFolder::Downloads};
    if (auto desktop = zr_desktop::xdg_user_folder("DESKTOP", home, config); desktop && is_folder(*desktop))
        return std::pair{*desktop, BundleFolder::Desktop};
    if (home && is_folder(*home)) return std::pair{fs::path(*home), BundleFolder::Home};
    return std::nullopt;
}

namespace {

std::string arch_word(std::optional<zr_mc::java::Arch> arch) {
    if (!arch) return "Other";
    switch (*arch) {
    case zr_mc::java::Arch::X86: return "X86";
    case zr_mc::java::Arch::X86_64: return "X86_64";
    case zr_mc::java::Arch::Arm: return "Arm";
    case zr_mc::java::Arch::Aarch64: return "Aarch64";
    }
    return "Other";
}

}  // namespace

std::string managed_java_line(std::string_view folder, std::string_view version, std::optional<zr_mc::java::Arch> arch,
                              const fs::path& java) {
    return fmt::format("Mojang {}: Java {} ({}), {}", folder, version, arch_word(arch),
                       zr_mc::text::replace_invalid_utf8(java.native()));
}

std::string system_java_line(const zr_mc::java::JavaInstall& java) {
    return fmt::format("Sistem: Java {}{} ({}), {}", java.version, java.vendor ? " " + *java.vendor : std::string(),
                       arch_word(java.arch), zr_mc::text::replace_invalid_utf8(java.path.native()));
}

std::string created_stamp(Clock::time_point when) {
    const std::time_t seconds = Clock::to_time_t(when);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    const long offset = local.tm_gmtoff;
    const long magnitude = offset < 0 ? -offset : offset;
    return fmt::format("{} ({}{:02}:{:02})", text, offset < 0 ? '-' : '+', magnitude / 3600, (magnitude % 3600) / 60);
}

// ---- machine facts -----------------------------------------------------------------------

namespace {

std::optional<std::string> file_text(const char* path) { return read_text(path); }

// The value of `key=` in a shell-style release file, without its quotes.
std::optional<std::string> release_value(std::string_view text, std::string_view key) {
    std::istringstream lines{std::string(text)};
    std::string line;
    std::optional<std::string> found;
    while (std::getline(lines, line)) {
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        std::string value = line.substr(key.size() + 1);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        found = value;
    }
    if (found && found->empty()) return std::nullopt;
    return found;
}

std::string trim_ascii(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string os_long_name(std::optional<std::string_view> os_release, std::optional<std::string_view> lsb_release) {
    std::optional<std::string> name, version;
    if (os_release) {
        name = release_value(*os_release, "NAME");
        version = release_value(*os_release, "VERSION_ID");
    }
    if (!name && !version && lsb_release) {
        name = release_value(*lsb_release, "DISTRIB_ID");
        version = release_value(*lsb_release, "DISTRIB_RELEASE");
    }
    if (version) return fmt::format("Linux ({} {})", name.value_or("unknown"), *version);
    if (name) return fmt::format("Linux ({})", *name);
    return "Linux";
}

void read_cpuinfo(std::string_view cpuinfo, SystemFacts& facts) {
    std::istringstream lines{std::string(cpuinfo)};
    std::string line;
    std::optional<std::string> brand;
    std::set<std::pair<std::string, std::string>> cores;
    std::string physical;
    bool core_ids = false;
    facts.threads = 0;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        const auto key = trim_ascii(std::string_view(line).substr(0, colon));
        const auto value = trim_ascii(std::string_view(line).substr(colon + 1));
        if (key == "processor") ++facts.threads;
        else if (key == "model name" && !brand) brand = value;
        else if (key == "physical id") physical = value;
        else if (key == "core id") {
            cores.emplace(physical, value);
            core_ids = true;
        }
    }
    facts.cpu = facts.threads == 0 ? "bilinmiyor" : brand.value_or("");
    facts.physical_cores = core_ids ? std::optional<std::uint64_t>(cores.size()) : std::nullopt;
}

void read_meminfo(std::string_view meminfo, SystemFacts& facts) {
    std::map<std::string, std::uint64_t> values;
    std::istringstream lines{std::string(meminfo)};
    std::string line;
    while (std::getline(lines, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::istringstream rest(line.substr(colon + 1));
        std::uint64_t kib = 0;
        if (rest >> kib) values[line.substr(0, colon)] = kib * 1024;
    }
    auto value = [&](const char* key) { return values.contains(key) ? values[key] : 0; };
    facts.memory_total = value("MemTotal");
    if (values.contains("MemAvailable")) {
        facts.memory_available = value("MemAvailable");
    } else {
        const auto sum = value("MemFree") + value("Buffers") + value("Cached") + value("SReclaimable");
        facts.memory_available = sum > value("Shmem") ? sum - value("Shmem") : 0;
    }
}

SystemFacts system_facts() {
    SystemFacts facts;
    auto os_release = file_text("/etc/os-release");
    auto lsb_release = file_text("/etc/lsb-release");
    facts.os = os_long_name(os_release ? std::optional<std::string_view>(*os_release) : std::nullopt,
                            lsb_release ? std::optional<std::string_view>(*lsb_release) : std::nullopt);
    struct utsname names {};
    if (::uname(&names) == 0) facts.kernel = names.release;
    facts.arch = "x86_64";
    read_cpuinfo(file_text("/proc/cpuinfo").value_or(""), facts);
    read_meminfo(file_text("/proc/meminfo").value_or(""), facts);
    return facts;
}

std::string human_size(std::uint64_t bytes) {
    if (bytes < 1024) return fmt::format("{} B", bytes);
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1024.0;
    std::size_t unit = 0;
    while (value >= 1024.0 && unit < 3) {
        value /= 1024.0;
        ++unit;
    }
    auto text = fmt::format("{:.1f} {}", value, units[unit]);
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

// ---- summaries ---------------------------------------------------------------------------

namespace {

// The entry's type as the listing reports it, or its own status when the listing cannot tell.
bool regular_entry(const fs::directory_entry& entry) {
    std::error_code error;
    auto status = entry.symlink_status(error);
    return !error && status.type() == fs::file_type::regular;
}

std::string loader_word(zr_mc::loaders::LoaderKind kind) {
    switch (kind) {
    case zr_mc::loaders::LoaderKind::Vanilla: return "Vanilla";
    case zr_mc::loaders::LoaderKind::Fabric: return "Fabric";
    case zr_mc::loaders::LoaderKind::Quilt: return "Quilt";
    case zr_mc::loaders::LoaderKind::Forge: return "Forge";
    case zr_mc::loaders::LoaderKind::NeoForge: return "NeoForge";
    }
    return "Vanilla";
}

bool non_ascii(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::vector<ModFile> mod_files(const fs::path& game_dir) {
    std::vector<std::pair<std::string, ModFile>> found;
    std::error_code error;
    fs::directory_iterator listing(game_dir / "mods", error);
    if (error) return {};
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        if (!regular_entry(*it)) continue;
        auto name = name_text(it->path());
        auto lower = zr_mc::text::ascii_lower(name);
        if (lower.ends_with(".jar")) found.push_back({lower, ModFile{name, true}});
        else if (lower.ends_with(".jar.disabled")) found.push_back({lower, ModFile{name, false}});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ModFile> out;
    for (auto& [lower, mod] : found) out.push_back(std::move(mod));
    return out;
}

InstanceSummary summarize(const InstanceInfo& info) {
    const auto& instance = info.instance;
    InstanceSummary summary;
    summary.name = instance.name;
    summary.id = instance.id;
    summary.game_version = instance.mc_version;
    summary.loader = loader_word(instance.loader.kind);
    if (instance.loader.version) summary.loader += " " + *instance.loader.version;
    if (auto* custom = std::get_if<zr_mc::instance::JavaSetting::Custom>(&instance.java.value))
        summary.java = "Özel: " + custom->path;
    else
        summary.java = "Otomatik";
    summary.memory = fmt::format("{}-{} MB", instance.memory.min_mb, instance.memory.max_mb);
    summary.jvm_args = instance.jvm_args;
    summary.mods = mod_files(info.game_dir);
    if (instance.managed_pack) summary.pack = instance.managed_pack->pack_id + " " + instance.managed_pack->version;
    return summary;
}

std::string system_summary(const BundleFacts& facts, const SystemFacts& system, std::optional<std::uint64_t> available_space) {
    std::string out;
    auto line = [&out](std::string text) {
        out += text;
        out += '\n';
    };
    const auto data_dir = zr_mc::text::replace_invalid_utf8(facts.data_dir.native());
    line("Zorvanta Launcher destek paketi");
    line("Oluşturulma: " + facts.created);
    line("Launcher sürümü: " + facts.version + (facts.developer_build ? " (geliştirici sürümü)" : ""));
    line(fmt::format("İşletim sistemi: {} (çekirdek {})", system.os, system.kernel));
    line("Mimari: " + system.arch);
    const auto cores = system.physical_cores
                           ? fmt::format("{} çekirdek, {} iş parçacığı", *system.physical_cores, system.threads)
                           : fmt::format("{} iş parçacığı", system.threads);
    line(fmt::format("İşlemci: {} ({})", system.cpu, cores));
    line(fmt::format("Bellek (RAM): {} toplam, {} boş", human_size(system.memory_total), human_size(system.memory_available)));
    line("Veri klasörü: " + data_dir);
    line("Veri diskinde boş alan: " + (available_space ? human_size(*available_space) : std::string("bilinmiyor")));
    line(std::string("Veri klasörü yolunda Türkçe ya da özel karakter: ") + (non_ascii(data_dir) ? "var" : "yok"));
    if (auto home = home_folder())
        line(std::string("Kullanıcı klasörü yolunda Türkçe ya da özel karakter: ") +
             (non_ascii(zr_mc::text::replace_invalid_utf8(*home)) ? "var" : "yok"));
    line(std::string("Güvenli depolama: ") +
         (facts.keyring_ok ? "çalışıyor" : "kullanılamıyor (girişler yalnızca bu oturumda geçerli)"));
    line("");
    line("Java:");
    if (facts.java_lines.empty()) line("  bulunamadı");
    for (const auto& java : facts.java_lines) line("  " + java);
    return out;
}

std::string instances_summary(const std::vector<InstanceSummary>& instances) {
    std::string out = fmt::format("Kurulumlar ({})\n", instances.size());
    for (const auto& instance : instances) {
        out += '\n';
        out += fmt::format("{} [{}]\n", instance.name, instance.id);
        out += fmt::format("  Minecraft: {}\n", instance.game_version);
        out += fmt::format("  Mod yükleyici: {}\n", instance.loader);
        if (instance.pack) out += fmt::format("  Mod paketi: {}\n", *instance.pack);
        out += fmt::format("  Java: {}\n", instance.java);
        out += fmt::format("  Bellek: {}\n", instance.memory);
        if (auto args = zr_mc::text::trim(instance.jvm_args); !args.empty())
            out += fmt::format("  JVM argümanları: {}\n", args);
        const auto enabled = std::count_if(instance.mods.begin(), instance.mods.end(), [](const auto& m) { return m.enabled; });
        out += fmt::format("  Modlar: {} dosya ({} açık)\n", instance.mods.size(), enabled);
        for (const auto& mod : instance.mods) out += fmt::format("    {}{}\n", mod.file_name, mod.enabled ? "" : " (kapalı)");
    }
    return out;
}

// ---- files -------------------------------------------------------------------------------

namespace {

struct Found {
    fs::path path;
    fs::file_time_type modified;
};

// The regular files of a folder whose names start with `prefix` and end with `suffix`, newest
// first, equal times by path descending. An unreadable folder gives nothing.
std::vector<Found> matching_files(const fs::path& folder, std::string_view prefix, std::string_view suffix) {
    std::vector<Found> found;
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) return {};
    for (auto it = listing; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const auto name = name_text(it->path());
        // The prefix and the suffix may share characters: "launcher.log" has both.
        if (!name.starts_with(prefix) || !name.ends_with(suffix)) continue;
        if (!regular_entry(*it)) continue;
        std::error_code time_error;
        const auto modified = fs::last_write_time(it->path(), time_error);  // follows links
        if (time_error) continue;
        found.push_back({it->path(), modified});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.modified != b.modified) return a.modified > b.modified;
        return a.path > b.path;
    });
    return found;
}

bool young_enough(fs::file_time_type modified, Clock::time_point now, std::chrono::seconds max_age) {
    const auto when = std::chrono::time_point_cast<Clock::duration>(fs::file_time_type::clock::to_sys(modified));
    return when >= now || now - when <= max_age;
}

}  // namespace

std::vector<fs::path> recent_launcher_logs(const fs::path& logs, Clock::time_point now, std::chrono::seconds max_age) {
    std::vector<fs::path> out;
    for (const auto& file : matching_files(logs, "launcher.", ".log"))
        if (young_enough(file.modified, now, max_age)) out.push_back(file.path);
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<fs::path> newest_game_logs(const fs::path& logs, std::size_t count) {
    std::vector<fs::path> out;
    for (const auto& file : matching_files(logs, "game-", ".log")) {
        if (out.size() == count) break;
        out.push_back(file.path);
    }
    return out;
}

std::vector<std::pair<std::string, fs::path>> recent_crash_files(
    const std::vector<std::pair<std::string, fs::path>>& instances, Clock::time_point now, std::chrono::seconds max_age,
    std::size_t count) {
    struct Candidate {
        std::string name;
        Found file;
    };
    std::vector<Candidate> candidates;
    for (const auto& [name, game_dir] : instances) {
        for (auto& file : matching_files(game_dir / "crash-reports", "crash-", ".txt")) candidates.push_back({name, file});
        for (auto& file : matching_files(game_dir, "hs_err_pid", ".log")) candidates.push_back({name, file});
    }
    std::erase_if(candidates, [&](const Candidate& c) { return !young_enough(c.file.modified, now, max_age); });
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.file.modified > b.file.modified; });
    if (candidates.size() > count) candidates.resize(count);
    std::vector<std::pair<std::string, fs::path>> out;
    for (auto& candidate : candidates) out.emplace_back(std::move(candidate.name), std::move(candidate.file.path));
    return out;
}

std::string safe_folder_name(std::string_view name) {
    std::u32string mapped;
    for (std::size_t i = 0; i < name.size();) {
        auto [c, length] = zr_mc::text::decode(name, i);
        i += length;
        const auto type = u_charType(static_cast<UChar32>(c));
        const bool alphanumeric = u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) ||
                                  type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
        const bool kept = alphanumeric || c == U' ' || c == U'(' || c == U')' || c == U'-' || c == U'.' || c == U'_';
        mapped.push_back(kept ? c : U'_');
    }
    auto trim_if = [&mapped](auto drop) {
        std::size_t begin = 0, end = mapped.size();
        while (begin < end && drop(mapped[begin])) ++begin;
        while (end > begin && drop(mapped[end - 1])) --end;
        mapped = mapped.substr(begin, end - begin);
    };
    trim_if([](char32_t c) { return zr_mc::text::is_space(c); });
    trim_if([](char32_t c) { return c == U'.'; });
    trim_if([](char32_t c) { return zr_mc::text::is_space(c); });
    if (mapped.empty()) return "_";
    std::string out;
    for (std::size_t i = 0; i < mapped.size() && i < 64; ++i) zr_mc::text::append_utf8(out, mapped[i]);
    return out;
}

namespace {

// "name-2.ext" from "name.ext" (split at the last "."; without one the number goes at the end).
std::string numbered_name(std::string_view name, std::uint64_t n) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return fmt::format("{}-{}", name, n);
    return fmt::format("{}-{}.{}", name.substr(0, dot), n, name.substr(dot + 1));
}

// A member name not taken yet: the last component gets "-2", "-3", ... before its extension.
std::string unique_member(std::set<std::string>& taken, const std::string& name) {
    if (taken.insert(name).second) return name;
    const auto slash = name.rfind('/');
    const auto folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const auto leaf = slash == std::string::npos ? name : name.substr(slash + 1);
    for (std::uint64_t n = 2;; ++n) {
        auto candidate = folder + numbered_name(leaf, n);
        if (taken.insert(candidate).second) return candidate;
    }
}

}  // namespace

std::vector<BundleEntry> collect_entries(const fs::path& data_dir, const BundleFacts& facts,
                                         const std::vector<InstanceInfo>& instances) {
    const auto now = Clock::now();
    const auto logs = data_dir / "logs";
    const auto machine = system_facts();
    std::optional<std::uint64_t> space;
    if (auto measured = available_space(data_dir)) space = *measured;
    std::vector<InstanceSummary> summaries;
    for (const auto& info : instances) summaries.push_back(summarize(info));

    std::vector<BundleEntry> entries;
    std::set<std::string> taken;
    auto add = [&](EntrySource source, const std::string& name) {
        entries.push_back(BundleEntry{std::move(source), unique_member(taken, name)});
    };
    add(EntrySource{EntrySource::Kind::Text, system_summary(facts, machine, space), {}}, "sistem.txt");
    add(EntrySource{EntrySource::Kind::Text, instances_summary(summaries), {}}, "kurulumlar.txt");
    for (auto& path : recent_launcher_logs(logs, now, launcher_log_age))
        add(EntrySource{EntrySource::Kind::File, {}, path}, "launcher-kayitlari/" + name_text(path));
    for (auto& path : newest_game_logs(logs, 5))
        add(EntrySource{EntrySource::Kind::File, {}, path}, "oyun-kayitlari/" + name_text(path));
    std::vector<std::pair<std::string, fs::path>> games;
    for (const auto& info : instances) games.emplace_back(info.instance.name, info.game_dir);
    for (auto& [name, path] : recent_crash_files(games, now, crash_file_age, 10))
        add(EntrySource{EntrySource::Kind::File, {}, path},
            "cokme-raporlari/" + safe_folder_name(name) + "/" + name_text(path));
    return entries;
}

fs::path unique_path(const fs::path& folder, std::string_view name) {
    auto exists = [](const fs::path& path) {
        struct stat status {};
        return ::lstat(path.c_str(), &status) == 0;
    };
    auto first = folder / std::string(name);
    if (!exists(first)) return first;
    for (std::uint64_t n = 2;; ++n) {
        auto candidate = folder / numbered_name(name, n);
        if (!exists(candidate)) return candidate;
    }
}

// ---- reading and writing -----------------------------------------------------------------

namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Reads exactly `length` bytes from `offset`, or to the end when `to_end` is set.
std::expected<std::string, std::error_code> read_at(int fd, std::uint64_t offset, std::uint64_t length, bool to_end) {
    std::string out;
    if (!to_end) out.reserve(length);
    char buffer[65536];
    auto position = static_cast<off_t>(offset);
    while (to_end || out.size() < length) {
        const std::size_t want = to_end ? sizeof buffer : std::min<std::uint64_t>(sizeof buffer, length - out.size());
        const auto got = ::pread(fd, buffer, want, position);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(last_error());
        }
        if (got == 0) {
            if (to_end) break;
            return std::unexpected(std::make_error_code(std::errc::io_error));  // ended before its listed size
        }
        out.append(buffer, static_cast<std::size_t>(got));
        position += got;
    }
    return out;
}

}  // namespace

std::expected<std::string, std::error_code> read_capped_masked(const fs::path& path, std::uint64_t cap) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return std::unexpected(last_error());
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) return std::unexpected(last_error());
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size <= cap) {
        auto whole = read_at(fd.get(), 0, size, false);
        if (!whole) return std::unexpected(whole.error());
        return zr_mc::mask::mask_with_patterns(zr_mc::text::replace_invalid_utf8(*whole));
    }
    const std::uint64_t head_size = std::min<std::uint64_t>(cap / 2, 1048576);
    auto head = read_at(fd.get(), 0, head_size, false);
    if (!head) return std::unexpected(head.error());
    auto tail = read_at(fd.get(), size - (cap - head_size), 0, true);
    if (!tail) return std::unexpected(tail.error());
    const auto last_feed = head->rfind('\n');
    head->resize(last_feed == std::string::npos ? 0 : last_feed + 1);
    const auto first_feed = tail->find('\n');
    *tail = first_feed == std::string::npos ? std::string() : tail->substr(first_feed + 1);
    const std::uint64_t kept = head->size() + tail->size();
    const std::uint64_t omitted = size > kept ? size - kept : 0;
    auto text = fmt::format("{}\n[... {} kısaltıldı ...]\n\n{}", zr_mc::text::replace_invalid_utf8(*head),
                            human_size(omitted), zr_mc::text::replace_invalid_utf8(*tail));
    return zr_mc::mask::mask_with_patterns(std::move(text));
}

namespace {

// A ZIP archive written front to back through an 8 KiB buffer: Deflate members with their
// CRC, sizes and Unix mode, then the central directory.
class ZipWriter {
public:
    ZipWriter(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}

    std::expected<void, Error> add(const std::string& name, std::string_view content) {
        if (!names_.insert(name).second) {
            Error error;
            error.kind = ErrorKind::Zip;
            error.text = "duplicate file name: " + name;
            return std::unexpected(error);
        }
        auto compressed = deflate_raw(content);
        if (!compressed) return std::unexpected(compressed.error());
        Member member;
        member.name = name;
        member.crc = static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                       static_cast<uInt>(content.size())));
        member.compressed = compressed->size();
        member.size = content.size();
        member.offset = written_;
        member.flags = non_ascii(name) ? 0x0800 : 0;
        std::tie(member.time, member.date) = dos_now();
        std::string header;
        put32(header, 0x04034b50);
        put16(header, 20);
        put16(header, member.flags);
        put16(header, 8);
        put16(header, member.time);
        put16(header, member.date);
        put32(header, member.crc);
        put32(header, static_cast<std::uint32_t>(member.compressed));
        put32(header, static_cast<std::uint32_t>(member.size));
        put16(header, static_cast<std::uint16_t>(name.size()));
        put16(header, 0);
        header += name;
        if (auto done = write(header); !done) return done;
        if (auto done = write(*compressed); !done) return done;
        members_.push_back(std::move(member));
        return {};
    }

    std::expected<void, Error> finish() {
        const auto start = written_;
        for (const auto& member : members_) {
            std::string entry;
            put32(entry, 0x02014b50);
            put16(entry, (3 << 8) | 20);  // made by Unix
            put16(entry, 20);
            put16(entry, member.flags);
            put16(entry, 8);
            put16(entry, member.time);
            put16(entry, member.date);
            put32(entry, member.crc);
            put32(entry, static_cast<std::uint32_t>(member.compressed));
            put32(entry, static_cast<std::uint32_t>(member.size));
            put16(entry, static_cast<std::uint16_t>(member.name.size()));
            put16(entry, 0);
            put16(entry, 0);
            put16(entry, 0);
            put16(entry, 0);
            put32(entry, 0100644u << 16);  // a regular file, rw-r--r--
            put32(entry, static_cast<std::uint32_t>(member.offset));
            entry += member.name;
            if (auto done = write(entry); !done) return done;
        }
        if (written_ > 0xffffffffull || members_.size() > 0xffff) {
            Error error;
            error.kind = ErrorKind::Zip;
            error.text = "archive too large";
            return std::unexpected(error);
        }
        std::string end;
        put32(end, 0x06054b50);
        put16(end, 0);
        put16(end, 0);
        put16(end, static_cast<std::uint16_t>(members_.size()));
        put16(end, static_cast<std::uint16_t>(members_.size()));
        put32(end, static_cast<std::uint32_t>(written_ - start));
        put32(end, static_cast<std::uint32_t>(start));
        put16(end, 0);
        if (auto done = write(end); !done) return done;
        return flush();
    }

    std::size_t count() const { return members_.size(); }

private:
    struct Member {
        std::string name;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0, offset = 0;
        std::uint16_t flags = 0, time = 0, date = 0;
    };

    static void put16(std::string& out, std::uint16_t value) {
        out += static_cast<char>(value & 0xff);
        out += static_cast<char>(value >> 8);
    }
    static void put32(std::string& out, std::uint32_t value) {
        put16(out, static_cast<std::uint16_t>(value & 0xffff));
        put16(out, static_cast<std::uint16_t>(value >> 16));
    }

    static std::pair<std::uint16_t, std::uint16_t> dos_now() {
        const std::time_t seconds = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&seconds, &local);
        const int year = local.tm_year + 1900;
        if (year < 1980 || year > 2107) return {0, (1 << 5) | 1};  // 1980-01-01 00:00:00
        const auto time = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
        const auto date = static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
        return {time, date};
    }

    static std::expected<std::string, Error> deflate_raw(std::string_view content) {
        z_stream stream{};
        if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            Error error;
            error.kind = ErrorKind::Zip;
            error.text = "deflate could not start";
            return std::unexpected(error);
        }
        std::string out(deflateBound(&stream, static_cast<uLong>(content.size())), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
        stream.avail_in = static_cast<uInt>(content.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = ::deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        if (result != Z_STREAM_END) {
            Error error;
            error.kind = ErrorKind::Zip;
            error.text = "deflate failed";
            return std::unexpected(error);
        }
        return out;
    }

    std::expected<void, Error> write(std::string_view bytes) {
        written_ += bytes.size();
        while (!bytes.empty()) {
            const auto room = buffer_.capacity() - buffer_.size();
            const auto take = std::min(room, bytes.size());
            buffer_.append(bytes.substr(0, take));
            bytes.remove_prefix(take);
            if (buffer_.size() == buffer_.capacity())
                if (auto done = flush(); !done) return done;
        }
        return {};
    }

    std::expected<void, Error> flush() {
        std::string_view rest = buffer_;
        while (!rest.empty()) {
            const auto wrote = ::write(fd_, rest.data(), rest.size());
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) return std::unexpected(Error::io(path_, last_error()));
            if (wrote == 0)
                return std::unexpected(Error::io(path_, std::make_error_code(std::errc::no_space_on_device)));
            rest.remove_prefix(static_cast<std::size_t>(wrote));
        }
        buffer_.clear();
        return {};
    }

    int fd_;
    fs::path path_;
    std::string buffer_ = [] {
        std::string b;
        b.reserve(8192);
        return b;
    }();
    std::uint64_t written_ = 0;
    std::vector<Member> members_;
    std::set<std::string> names_;
};

}  // namespace

std::expected<std::size_t, Error> write_zip(const fs::path& target, const std::vector<BundleEntry>& entries) {
    auto work = target;
    work += ".part";
    Fd fd(::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return std::unexpected(Error::io(work, last_error()));
    // Removes the unfinished archive on every failure below.
    struct Discard {
        const fs::path& path;
        bool keep = false;
        ~Discard() {
            if (!keep) ::unlink(path.c_str());
        }
    } discard{work};

    ZipWriter zip(fd.get(), work);
    for (const auto& entry : entries) {
        std::string content;
        if (entry.source.kind == EntrySource::Kind::Text) {
            content = zr_mc::mask::mask_with_patterns(entry.source.text);
        } else {
            auto read = read_capped_masked(entry.source.path, file_cap);
            if (!read) {
                ZR_DEBUG(TARGET, "skipping a bundle file", {"path", entry.source.path.string()},
                         {"error", read.error().message()});
                continue;
            }
            content = std::move(*read);
        }
        if (auto added = zip.add(entry.name, content); !added) return std::unexpected(added.error());
    }
    if (auto done = zip.finish(); !done) return std::unexpected(done.error());
    if (::close(fd.release()) != 0) return std::unexpected(Error::io(work, last_error()));
    std::error_code error;
    fs::rename(work, target, error);
    if (error) return std::unexpected(Error::io(target, error));
    discard.keep = true;
    return zip.count();
}

}  // namespace zr_data::bundle
