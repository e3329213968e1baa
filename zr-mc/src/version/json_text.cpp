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
        auto& frame = frames_[depth_ - 1];
        if (!frame.tracked) return true;
        if (refuse_(path_, key)) {
            if (std::find(frame.refused_keys.begin(), frame.refused_keys.end(), key) != frame.refused_keys.end()) {
                duplicate = key;
                return false;
            }
            frame.refused_keys.push_back(key);
        }
        frame.last_key = key;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // The policies look at the first few levels only; deeper frames keep no path. Only keys
    // the policy would refuse to see twice are remembered. Frames and path texts are reused
    // from one object to the next, so that an index of thousands of objects is checked without
    // an allocation per object.
    static constexpr std::size_t tracked_depth = 4;
    struct Frame {
        bool tracked = true;
        bool array = false;
        std::string last_key;
        std::vector<std::string> refused_keys;
    };

    bool push(bool array) {
        bool tracked = true;
        if (depth_ > 0) {
            const auto& parent = frames_[depth_ - 1];
            tracked = parent.tracked && path_.size() < tracked_depth;
            if (tracked) {
                std::string step;
                if (!spare_.empty()) {
                    step = std::move(spare_.back());
                    spare_.pop_back();
                }
                if (parent.array) step.assign("[]");
                else step.assign(parent.last_key);
                path_.push_back(std::move(step));
            }
        }
        if (frames_.size() == depth_) frames_.emplace_back();
        auto& frame = frames_[depth_++];
        frame.tracked = tracked;
        frame.array = array;
        frame.last_key.clear();
        frame.refused_keys.clear();
        return true;
    }
    bool pop() {
        if (depth_ == 0) return true;
        --depth_;
        if (depth_ > 0 && frames_[depth_].tracked && !path_.empty()) {
            spare_.push_back(std::move(path_.back()));
            path_.pop_back();
        }
        return true;
    }

    DuplicatePolicy refuse_;
    std::vector<Frame> frames_;  // the first `depth_` are open
    std::size_t depth_ = 0;
    std::vector<std::string> path_;   // the keys leading to the innermost tracked frame
    std::vector<std::string> spare_;  // texts of closed path steps, kept for their room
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
