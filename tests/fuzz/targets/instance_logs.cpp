// Names found in an instance's log folders (anything may lie there): each line of the input is
// a file name. The listings name only regular files of the folder they read, and a name that
// reads as a captured session or a dated archive gives a start only for a real calendar time.
#include "fuzz_support.hpp"
#include "zr_mc/checked_paths.hpp"
#include "zr_mc/gamefiles/logs.hpp"
#include "zr_mc/instance/record.hpp"

#include <filesystem>
#include <fstream>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    namespace logs = zr_mc::gamefiles::logs;
    auto text = zr_fuzz::text_of(data, size);
    const auto folder = zr_fuzz::scratch_folder() / "logs";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);

    std::set<std::string> written;
    for (std::size_t at = 0; at <= text.size();) {
        auto end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const auto name = text.substr(at, end - at);
        at = end + 1;
        (void)logs::read_captured_name(name, "main");
        (void)logs::dated_log_start_ms(name);
        if (auto group = zr_mc::instance::normalise_group(name)) ZR_FUZZ_CHECK(!group->empty() && group->front() != ' ');
        if (name.size() > 200 || !zr_mc::check_component(name)) continue;
        std::ofstream(folder / std::string(name)) << "x";
        written.insert(std::string(name));
    }
    auto captured = zr_mc::gamefiles::fsops::list_game_logs(folder, "main");
    ZR_FUZZ_CHECK(captured.has_value());
    for (const auto& file : *captured) ZR_FUZZ_CHECK(written.contains(file.file_name) && file.size == 1);
    auto own = zr_mc::gamefiles::fsops::list_own_logs(folder);
    ZR_FUZZ_CHECK(own.has_value());
    for (const auto& file : *own) ZR_FUZZ_CHECK(written.contains(file.file_name) && logs::is_own_log_name(file.file_name));
    return 0;
}
