#include "zr_data/logs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace zr_data {
namespace fs = std::filesystem;
using namespace std::chrono;

DailyLog::DailyLog(fs::path dir, std::size_t keep, Today today) : dir_(std::move(dir)), keep_(keep), today_(std::move(today)) {}

DailyLog::~DailyLog() {
    if (fd_ >= 0) ::close(fd_);
}

year_month_day DailyLog::local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} / day{static_cast<unsigned>(local.tm_mday)};
}

std::string DailyLog::file_name(year_month_day date) {
    return fmt::format("launcher.{:04}-{:02}-{:02}.log", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

std::optional<year_month_day> DailyLog::date_of(std::string_view name) {
    if (name.size() <= 12 || !name.starts_with("launcher.") || !name.ends_with(".log")) return std::nullopt;
    auto text = name.substr(9, name.size() - 13);
    // An ISO 8601 calendar date: YYYY-MM-DD.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto y = number(0, 4), m = number(5, 2), d = number(8, 2);
    if (!y || !m || !d) return std::nullopt;
    year_month_day date{year{*y}, month{static_cast<unsigned>(*m)}, day{static_cast<unsigned>(*d)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::expected<std::size_t, std::error_code> DailyLog::write(std::span<const std::uint8_t> bytes) {
    auto today = today_();
    if (fd_ < 0 || open_date_ != today) {
        auto path = dir_ / file_name(today);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, file_mode_);
        if (fd < 0) return std::unexpected(std::error_code(errno, std::system_category()));
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
        open_date_ = today;
        prune(today);
    }
    while (true) {
        auto written = ::write(fd_, bytes.data(), bytes.size());
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return std::unexpected(std::error_code(errno, std::system_category()));
    }
}

std::expected<void, std::error_code> DailyLog::write_all(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto written = write(bytes);
        if (!written) return std::unexpected(written.error());
        if (*written == 0) return std::unexpected(std::make_error_code(std::errc::io_error));
        bytes = bytes.subspan(*written);
    }
    return {};
}

void DailyLog::prune(year_month_day today) {
    std::error_code error;
    fs::directory_iterator it(dir_, error), end;
    if (error) return;
    std::vector<std::pair<year_month_day, fs::path>> dated;
    for (; !error && it != end; it.increment(error)) {
        if (auto date = date_of(it->path().filename().string())) dated.emplace_back(*date, it->path());
    }
    std::ranges::sort(dated, [](const auto& a, const auto& b) { return sys_days(a.first) > sys_days(b.first); });
    for (std::size_t i = keep_; i < dated.size(); ++i) {
        if (dated[i].first == today) continue;
        std::error_code ignored;
        fs::remove(dated[i].second, ignored);
    }
}

}  // namespace zr_data
