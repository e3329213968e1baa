#include "telemetry/ledger.hpp"

#include "zr_log/log.hpp"
#include "zr_rt/runtime.hpp"

namespace zorvanta_launcher_lib::telemetry {

namespace {

constexpr const char* ledger_log_target = "zorvanta_launcher_lib::telemetry";

std::mutex ledger_mutex;
std::shared_ptr<Ledger> LEDGER;

}  // namespace

void Ledger::set_choice(bool on) {
    std::lock_guard hold(mutex_);
    choice_ = on;
}

void Ledger::set_flag(bool on) {
    std::lock_guard hold(mutex_);
    flag_ = on;
}

bool Ledger::active() const {
    std::lock_guard hold(mutex_);
    return choice_ && flag_;
}

std::shared_ptr<Ledger> ledger() {
    std::lock_guard hold(ledger_mutex);
    return LEDGER;
}

void open_ledger(std::shared_ptr<Ledger> opened) {
    std::lock_guard hold(ledger_mutex);
    if (!LEDGER) LEDGER = std::move(opened);
}

boost::asio::awaitable<void> report_task(std::shared_ptr<Ledger> ledger) {
    // The ledger keeps no counts yet, so no report is ever due.
    if (ledger && ledger->active()) ZR_DEBUG(ledger_log_target, "no usage report is due");
    co_return;
}

bool send_if_due(const std::shared_ptr<Ledger>& ledger, const boost::asio::any_io_executor& executor) {
    if (!ledger || !ledger->active()) return false;
    zr_rt::spawn(executor, report_task(ledger), "usage report");
    return true;
}

}  // namespace zorvanta_launcher_lib::telemetry
