#include "zr_mc/version/model.hpp"

#include <zr_json/json.hpp>
#include <zr_json/strict.hpp>

#include <algorithm>
#include <optional>

// Kept apart from the record readers: the parser and SAX templates are the heavy part to
// compile, and the readers of other game files use this too.
namespace zr_mc::version::model {

namespace {

// A pass over the text that builds nothing and only looks for refused repeated keys. The
// document itself is built by the plain parser, where a repeated key keeps its later value;
// the library's callback parser would do both in one pass but rescans a whole object each
// time one of its members ends, which makes an asset index of thousands of objects quadratic.
class DuplicateCheck : public nlohmann::json_sax<Json> {
public:
    explicit DuplicateCheck(DuplicatePolicy refuse) : refuse_(refuse) {}

    std::optional<std::string> duplicate;

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return push(false); }
    bool start_array(std::size_t) override { return push(true); }
    bool end_object() override { return pop(); }
    bool end_array() override { return pop(); }
    bool key(string_t& key) override {
        auto& frame = frames_.back();
        if (frame.tracked && refuse_(frame.path, key)) {
            if (std::find(frame.refused_keys.begin(), frame.refused_keys.end(), key) != frame.refused_keys.end()) {
                duplicate = key;
                return false;
            }
            frame.refused_keys.push_back(key);
        }
        if (frame.tracked) frame.last_key = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The policies look at the first few levels only; deeper frames keep no path. Only keys
    // the policy would refuse to see twice are remembered.
    static constexpr std::size_t tracked_depth = 4;
    struct Frame {
        std::vector<std::string> path;
        bool tracked = true;
        bool array = false;
        std::string last_key;
        std::vector<std::string> refused_keys;
    };

    bool push(bool array) {
        Frame frame;
        frame.array = array;
        if (!frames_.empty()) {
            const auto& parent = frames_.back();
            frame.tracked = parent.tracked && parent.path.size() < tracked_depth;
            if (frame.tracked) {
                frame.path = parent.path;
                frame.path.push_back(parent.array ? std::string("[]") : parent.last_key);
            }
        }
        frames_.push_back(std::move(frame));
        return true;
    }
    bool pop() {
        frames_.pop_back();
        return true;
    }

    DuplicatePolicy refuse_;
    std::vector<Frame> frames_;
};

}  // namespace

std::expected<Json, ReadError> parse_json_text(std::string_view text, DuplicatePolicy refuse) {
    Json document;
    try {
        document = Json::parse(text.begin(), text.end());
    } catch (const std::exception& error) {
        std::string message = error.what();
        // "[json.exception.parse_error.101] parse error at ...": the bracketed id helps nobody.
        if (auto end = message.find("] "); message.starts_with("[json.exception") && end != std::string::npos)
            message.erase(0, end + 2);
        return std::unexpected(message);
    }
    DuplicateCheck check(refuse);
    Json::sax_parse(text.begin(), text.end(), &check);
    if (check.duplicate) return std::unexpected(zr_json::duplicate_field(*check.duplicate));
    return document;
}

}  // namespace zr_mc::version::model
