// The bodies of the test schema's commands (tests/cmd/schema), shared by the thunk tests and
// the page-road GUI test.
#include "generated/command_bodies.hpp"
#include "zr_json/json.hpp"

namespace fixture {

using zorvanta_launcher_lib::dispatch::Channel;
using zorvanta_launcher_lib::dispatch::CommandContext;
using zorvanta_launcher_lib::error::CmdError;

boost::asio::awaitable<std::expected<Account, CmdError>> fixture_add_account(CommandContext, std::string name,
                                                                             std::optional<Memory> memory) {
    if (name.empty()) co_return std::unexpected(CmdError::make("AD-BOS", "Ad boş.", "empty name"));
    Account account;
    account.id = "id-" + name;
    account.display_name = name;
    account.heads = memory ? std::optional<std::uint32_t>(memory->max_mb) : std::nullopt;
    account.tags = {"a", "b"};
    account.memory = memory.value_or(Memory{512, 1024});
    co_return account;
}

std::expected<State, CmdError> fixture_set_graphics(const CommandContext& context, std::string id, Preset preset) {
    if (id == "custom") return State{State::Custom{}};
    if (context.window_label() == "main") return State{State::FirstLaunch{preset}};
    return State{State::Preset{preset}};
}

boost::asio::awaitable<std::expected<std::optional<std::string>, CmdError>> fixture_login(
    CommandContext, Channel<Step> on_step, std::optional<std::string> relogin) {
    on_step.send(Step::OpenBrowser);
    on_step.send(Step::Done);
    co_return relogin;
}

std::vector<Account> fixture_list(const CommandContext&) {
    Account account;
    account.id = "x\xff";
    account.extra = zr_json::RawJson{R"({"z":1,"a":[true]})"};
    return {account};
}

std::expected<void, CmdError> fixture_reorder(const CommandContext&, std::vector<std::string> ids) {
    if (ids.empty()) return std::unexpected(CmdError::unexpected_with("no ids"));
    return {};
}

void fixture_cancel(const CommandContext&) {}

boost::asio::awaitable<std::uint32_t> fixture_count(CommandContext, std::map<std::string, std::uint32_t> filter,
                                                    Blob blob) {
    std::uint32_t total = static_cast<std::uint32_t>(blob.json.text.size());
    for (const auto& [key, value] : filter) total += value;
    co_return total;
}

Account fixture_echo(const CommandContext&, Account account) { return account; }

}  // namespace fixture
