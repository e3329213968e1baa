// This computer's copy of each username account's community skins: one folder per account id
// in the store folder, holding "state.json" (the current, previous and pending skin) and the
// pictures "current.png", "previous.png" and "pending.png".
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "zr_social/minecraft/wire.hpp"

namespace zr_social::minecraft {
class ZorvantaSkins;
struct LauncherAccount;
}

namespace zr_social::minecraft::store {

using Bytes = std::vector<std::uint8_t>;
using zr_auth::model::SkinVariant;

struct KeptPng {
    SkinVariant variant = SkinVariant::Classic;
    std::string sha256;
    std::optional<std::string> texture;  // known once the service applied it
    bool operator==(const KeptPng&) const = default;
};
using KeptSource = std::variant<KeptPng, wire::PremiumSource, wire::DefaultSource>;

struct KeptPending {
    std::string job;
    KeptSource source;
    bool operator==(const KeptPending&) const = default;
};

struct Kept {
    std::uint32_t v = 0;
    std::string name;
    std::optional<KeptSource> current;
    std::optional<KeptSource> previous;
    std::optional<KeptPending> pending;
    bool operator==(const Kept&) const = default;
};

enum class KeptPicture { Current, Previous, Pending };

// 1 to 64 bytes of ASCII letters, digits, "-" and "_".
bool is_account_id(std::string_view id);
bool equal_ignoring_ascii_case(std::string_view left, std::string_view right);

// The record's text (pretty, keys in order) and its strict reader.
std::string write_kept(const Kept& kept);
std::expected<Kept, std::string> read_kept(std::string_view text);

// The account's record as it stands, without touching it; none when missing or unreadable.
std::optional<Kept> read_record(const std::filesystem::path& folder, std::string_view account_id);
// The account's record when it names `name` (ASCII case ignored); the file's time is renewed
// then. A record of another name is removed with its folder. Never fails: none otherwise.
std::optional<Kept> load_record(const std::filesystem::path& folder, std::string_view account_id, std::string_view name);
std::expected<void, std::error_code> write_record(const std::filesystem::path& folder, std::string_view account_id,
                                                  const Kept& kept);
// A picture that starts with the PNG signature, or none.
std::optional<Bytes> read_picture(const std::filesystem::path& folder, std::string_view account_id, KeptPicture picture);

// Keeps a change sent to the service until its job closes.
std::expected<void, std::error_code> save_pending_skin(const std::filesystem::path& folder, std::string_view account_id,
                                                       std::string_view name, std::string_view job_id,
                                                       const KeptSource& source, const std::optional<Bytes>& picture);
// Drops the pending change when it belongs to `job_id`.
void forget_pending_skin(const std::filesystem::path& folder, std::string_view account_id, std::string_view job_id);
// An applied job: the pending change becomes current, the current one previous. True when
// something moved.
std::expected<bool, std::error_code> apply_pending(const std::filesystem::path& folder, std::string_view account_id,
                                                   std::string_view name, std::string_view job_id,
                                                   std::optional<std::string> texture);
// Whether "Geri al" has something to put back: a previous default skin, or one whose picture
// is kept.
bool can_undo(const std::filesystem::path& folder, std::string_view account_id, const Kept& kept);

// The current community skin picture kept here for the account, for its head in the account
// list: none while the entry points are hidden, for an id that is no store folder name, without
// a readable record of that player name (ASCII case ignored) with a current skin, or when the
// picture is no PNG. Reads only; never fails.
std::optional<Bytes> load(ZorvantaSkins& skins, std::string_view account_id, std::string_view name);

// Settles the account's pending change whose job the service does not follow against a
// fetched state: applied, it becomes current; closed otherwise, it is dropped.
void applied_skin(ZorvantaSkins& skins, const LauncherAccount& account, const wire::McState& state);
// The first call of a run starts tidying the store in the background (see tidy_store).
void tidy_once(const std::shared_ptr<ZorvantaSkins>& skins);

struct StoredAccount {
    std::string id;
    std::string name;
};
// Keeps an account folder only for a stored account whose record names it and was used within
// `max_age`; everything else goes with its contents.
void tidy_store(const std::filesystem::path& folder, const std::vector<StoredAccount>& accounts,
                std::chrono::seconds max_age = std::chrono::seconds(15'552'000));

}  // namespace zr_social::minecraft::store
