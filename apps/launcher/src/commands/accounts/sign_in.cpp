// The Microsoft sign-in command: the browser sign-in with its steps on the page's channel,
// one sign-in waiting for the browser at a time, and the save of its result.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/this_coro.hpp>

#include "commands/accounts/views.hpp"
#include "generated/command_bodies/zorvanta_launcher_lib.commands.accounts.hpp"
#include "state/app_state.hpp"
#include "zr_auth/manager.hpp"
#include "zr_auth/microsoft.hpp"
#include "zr_log/log.hpp"
#include "zr_rt/time.hpp"
#include "zr_shell/plugins/desktop.hpp"

namespace zorvanta_launcher_lib::commands::accounts {

BrowserOpener browser_opener();

namespace asio = boost::asio;
using error::CmdError;
using zr_auth::model::LoginStep;

namespace {

constexpr const char* target = "zorvanta_launcher_lib::commands::accounts";

// Fires the sign-in's signal when the slot's token is cancelled; the token is always
// cancelled when the sign-in ends, so this never outlives it.
asio::awaitable<void> relay_cancel(CancelToken token, std::shared_ptr<zr_rt::CancelSignal> signal) {
    co_await token.wait();
    signal->fire();
}

// Takes the sign-in's token out of the slot (only its own: a newer sign-in keeps its token)
// and ends its relay.
struct SlotRelease {
    std::shared_ptr<state::AppState> state;
    CancelToken token;
    ~SlotRelease() {
        {
            std::lock_guard lock(state->login_cancel_mutex);
            if (state->login_cancel && state->login_cancel->same_as(token)) state->login_cancel.reset();
        }
        token.cancel();
    }
};

}  // namespace

void send_login_step(const dispatch::Channel<LoginStep>& channel, std::string_view step) {
    for (auto value : {LoginStep::OpeningBrowser, LoginStep::WaitingForBrowser, LoginStep::Microsoft, LoginStep::XboxLive,
                       LoginStep::Xsts, LoginStep::Minecraft, LoginStep::Profile, LoginStep::Done})
        if (zr_auth::model::to_word(value) == step) {
            (void)channel.send(value);  // a page that went away does not stop the sign-in
            return;
        }
}

void open_browser(const std::string& url) {
    if (auto opener = browser_opener()) {
        opener(url);
        return;
    }
    if (auto opened = zr_shell::plugins::Opener{}.open_url(url); !opened)
        ZR_WARN(target, "could not open the system browser", {"error", opened.error()});
}

asio::awaitable<std::expected<MicrosoftLoginResult, CmdError>> account_login_microsoft(dispatch::CommandContext,
                                                                                      dispatch::Channel<LoginStep> on_step,
                                                                                      std::optional<std::string> relogin) {
    auto found = current_state();
    if (!found) co_return std::unexpected(std::move(found.error()));
    auto state = std::move(*found);
    std::optional<zr_auth::model::Uuid> relogin_id;
    if (relogin) {
        auto parsed = parse_account_id(*relogin);
        if (!parsed) co_return std::unexpected(std::move(parsed.error()));
        relogin_id = *parsed;
    }

    CancelToken token;
    {
        std::lock_guard lock(state->login_cancel_mutex);
        if (state->login_cancel) state->login_cancel->cancel();  // the newest sign-in waits alone
        state->login_cancel = token;
    }
    SlotRelease release{state, token};
    auto signal = std::make_shared<zr_rt::CancelSignal>();
    auto executor = co_await asio::this_coro::executor;
    asio::co_spawn(executor, relay_cancel(token, signal), asio::detached);

    auto report = [on_step](std::string_view step) { send_login_step(on_step, step); };
    auto signing_in = zr_auth::microsoft::sign_in_with_browser(state->auth()->client(), signal, open_browser, report);
    auto signed_in = co_await std::move(signing_in);
    if (!signed_in) co_return std::unexpected(CmdError::from_auth_error(std::move(signed_in.error())));

    auto saving = state->auth()->save_signed_in(std::move(signed_in->profile), std::move(signed_in->secrets), !relogin_id);
    auto saved = co_await std::move(saving);
    if (!saved) co_return std::unexpected(CmdError::from_auth_error(std::move(saved.error())));
    // The skin worn at sign-in joins the account's skin history.
    zr_auth::record_worn_skin(*state->auth(), saved->first, zr_auth::history::HistorySource::Profile);

    MicrosoftLoginOutcome outcome;
    if (!relogin_id)
        outcome = saved->second ? MicrosoftLoginOutcome::Added : MicrosoftLoginOutcome::AlreadyAdded;
    else
        outcome = *relogin_id == saved->first.id ? MicrosoftLoginOutcome::Relogged : MicrosoftLoginOutcome::OtherAccount;
    co_return MicrosoftLoginResult{account_view(*state, saved->first), outcome};
}

void account_cancel_login(const dispatch::CommandContext&) {
    auto state = current_state();
    if (!state) return;
    std::optional<CancelToken> token;
    {
        std::lock_guard lock((*state)->login_cancel_mutex);
        token.swap((*state)->login_cancel);
    }
    if (token) token->cancel();
}

}  // namespace zorvanta_launcher_lib::commands::accounts
