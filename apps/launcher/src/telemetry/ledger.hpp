// The usage ledger's consent: the player's choice ("Kullanım verisi gönder") and the operator
// console's flag. A usage report goes out only while the ledger is open and both are on.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <memory>
#include <mutex>

namespace zorvanta_launcher_lib::telemetry {

class Ledger {
public:
    void set_choice(bool on);
    void set_flag(bool on);
    // Both switches on, read together under the ledger's lock.
    bool active() const;

private:
    mutable std::mutex mutex_;
    bool choice_ = true;
    bool flag_ = false;
};

// The process's ledger: none until start-up opens it; opened once.
std::shared_ptr<Ledger> ledger();
void open_ledger(std::shared_ptr<Ledger> opened);

// Builds the usage report from the ledger and sends it when there is something to send.
boost::asio::awaitable<void> report_task(std::shared_ptr<Ledger> ledger);

// The daily send: with an open ledger whose switches are both on, spawns `report_task` on the
// executor without waiting for it. Answers whether it did.
bool send_if_due(const std::shared_ptr<Ledger>& ledger, const boost::asio::any_io_executor& executor);

}  // namespace zorvanta_launcher_lib::telemetry
