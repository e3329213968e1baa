#include "java/json_read.hpp"

#include <set>
#include <vector>

namespace zr_mc::java::json_read {

std::expected<zr_json::Json, std::string> parse(std::string_view text,
                                                const std::function<Repeats(std::size_t depth)>& rule) {
    struct Level {
        std::set<std::string> keys;
        bool drop = false;
    };
    std::vector<Level> levels;
    std::string failure;
    auto callback = [&](int, nlohmann::json::parse_event_t event, zr_json::Json& parsed) -> bool {
        using Event = nlohmann::json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                levels.emplace_back();
                return true;
            case Event::key: {
                auto& level = levels.back();
                auto key = parsed.get<std::string>();
                if (!level.keys.insert(key).second) {
                    switch (rule(levels.size())) {
                        case Repeats::KeepLast: break;
                        case Repeats::DropRecord: level.drop = true; break;
                        case Repeats::Fail:
                            if (failure.empty())
                                failure = "duplicate field `" + key + "`";
                            break;
                    }
                }
                return true;
            }
            case Event::object_end:
            case Event::array_end: {
                bool keep = !levels.back().drop;
                levels.pop_back();
                return keep;
            }
            case Event::value:
                return true;
        }
        return true;
    };
    try {
        auto document = zr_json::Json::parse(text.begin(), text.end(), callback, true);
        if (!failure.empty())
            return std::unexpected(failure);
        if (document.is_discarded())
            return std::unexpected(std::string("the document holds a repeated key"));
        return document;
    } catch (const std::exception& error) {
        return std::unexpected(std::string(error.what()));
    }
}

}  // namespace zr_mc::java::json_read
