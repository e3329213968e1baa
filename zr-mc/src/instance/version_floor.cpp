#include <charconv>
#include <optional>
#include <vector>

#include "zr_mc/instance.hpp"
#include "../text.hpp"

namespace zr_mc::instance {
namespace {

using zr_mc::text::parse_u32;

}  // namespace

bool mc_version_at_least(std::string_view version, VersionFloor floor) {
    auto text = zr_mc::text::trim(version);
    if (auto w = text.find('w'); w != std::string_view::npos) {
        auto year = parse_u32(text.substr(0, w));
        auto after = text.substr(w + 1);
        if (year && after.size() >= 2) {
            if (auto week = parse_u32(after.substr(0, 2)))
                return *year > floor.snapshot_year || (*year == floor.snapshot_year && *week >= floor.snapshot_week);
        }
    }
    auto run_end = text.find_first_not_of("0123456789.");
    auto run = text.substr(0, run_end);
    std::vector<std::uint32_t> numbers;
    while (true) {
        auto dot = run.find('.');
        auto number = parse_u32(run.substr(0, dot));
        if (!number || (!run.empty() && run.front() == '+')) break;
        numbers.push_back(*number);
        if (dot == std::string_view::npos) break;
        run.remove_prefix(dot + 1);
    }
    if (numbers.empty()) return false;
    if (numbers.size() >= 2 && numbers[0] == 1) {
        auto minor = numbers[1];
        auto patch = numbers.size() >= 3 ? numbers[2] : 0;
        return minor > floor.minor || (minor == floor.minor && patch >= floor.patch);
    }
    return numbers[0] >= 2;
}

}  // namespace zr_mc::instance
