// The launcher's own day log files: "launcher.YYYY-MM-DD.log" in the data folder's "logs"
// folder, the newest `keep` kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace zr_data {

class DailyLog {
public:
    using Today = std::function<std::chrono::year_month_day()>;

    // `today` is asked on every write; the system's local date by default.
    DailyLog(std::filesystem::path dir, std::size_t keep, Today today = local_today);
    ~DailyLog();
    DailyLog(const DailyLog&) = delete;
    DailyLog& operator=(const DailyLog&) = delete;

    // One write call to today's file, opening (and pruning) first when the day changed.
    // May write fewer bytes than given. Not thread-safe: the logging layer holds a lock.
    std::expected<std::size_t, std::error_code> write(std::span<const std::uint8_t> bytes);
    // Writes every byte, repeating short writes.
    std::expected<void, std::error_code> write_all(std::span<const std::uint8_t> bytes);

    // Files are created with this mode (before the umask); logs hold names and paths.
    void set_file_mode(unsigned mode) { file_mode_ = mode; }

    static std::chrono::year_month_day local_today();
    // "launcher." + YYYY-MM-DD + ".log"
    static std::string file_name(std::chrono::year_month_day date);
    // The date of a dated day file's name, or none.
    static std::optional<std::chrono::year_month_day> date_of(std::string_view name);

private:
    void prune(std::chrono::year_month_day today);

    std::filesystem::path dir_;
    std::size_t keep_;
    Today today_;
    std::chrono::year_month_day open_date_{};
    int fd_ = -1;
    unsigned file_mode_ = 0666;
};

}  // namespace zr_data
