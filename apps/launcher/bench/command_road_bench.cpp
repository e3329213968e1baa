// The cost of the command road: finding a command by name, and one synchronous call through the
// guard, the dispatcher, an argument reader and the result writer.
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>

#include "dispatch/arguments.hpp"
#include "dispatch/dispatcher.hpp"
#include "dispatch/guard.hpp"
#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"

namespace {

using namespace zorvanta_launcher_lib::dispatch;

// Every catalogued name, so that the lookup works on a table of the real size and shape.
#include "catalogue_names.inc"

class BenchInvoke : public zr_shell::Invoke {
public:
    BenchInvoke(std::string_view command, std::string_view args) : command_(command), args_(args) {}
    std::string_view command() const override { return command_; }
    std::string_view args_json() const override { return args_; }
    std::string_view window_label() const override { return "main"; }
    std::shared_ptr<zr_shell::ChannelSender> channel(std::uint64_t) override { return nullptr; }
    void resolve(std::string json) override { answer = std::move(json); }
    void reject(std::string json) override { answer = std::move(json); }
    std::string answer;

private:
    std::string_view command_, args_;
};

// A synchronous command in the generated form: a text and a flag in, a small record out.
void run_account_set_pinned(const Call& call) {
    Arguments args(call, "account_set_pinned");
    const nlohmann::json* id_value = args.required("id");
    if (!id_value) return;
    auto id = zr_json::read_string(*id_value);
    if (!id) return args.fail("id", id.error());
    const nlohmann::json* pinned_value = args.required("pinned");
    if (!pinned_value) return;
    auto pinned = zr_json::read_bool(*pinned_value);
    if (!pinned) return args.fail("pinned", pinned.error());
    zr_json::Writer w;
    w.begin_object();
    w.key("id");
    w.string(*id);
    w.key("name");
    w.string("Oyuncu");
    w.key("pinned");
    w.boolean(*pinned);
    w.end_object();
    answer_json(call, std::move(w).text());
}

// Every name gets the one body: the lookup cost depends on the names, not on the bodies.
std::vector<CommandHandler> table() {
    std::vector<CommandHandler> handlers;
    for (auto name : catalogue_names) handlers.push_back({name, &run_account_set_pinned, nullptr});
    return handlers;
}

void BM_FindCommandByName(benchmark::State& state) {
    boost::asio::io_context context;
    auto handlers = table();
    Dispatcher dispatcher(handlers, context.get_executor());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dispatcher.find(catalogue_names[i]));
        i = (i + 1) % std::size(catalogue_names);
    }
}
BENCHMARK(BM_FindCommandByName);

void BM_FindUnknownName(benchmark::State& state) {
    boost::asio::io_context context;
    auto handlers = table();
    Dispatcher dispatcher(handlers, context.get_executor());
    for (auto _ : state) benchmark::DoNotOptimize(dispatcher.find("account_set_pinnedX"));
}
BENCHMARK(BM_FindUnknownName);

void BM_SynchronousRoundTrip(benchmark::State& state) {
    boost::asio::io_context context;
    auto handlers = table();
    auto dispatcher = std::make_shared<Dispatcher>(handlers, context.get_executor());
    InvokeGuard guard(dispatcher);
    for (auto _ : state) {
        auto call = std::make_shared<BenchInvoke>("account_set_pinned",
                                                  R"({"id":"3f1c9a2e-5b7d-4e8a-9c0f-1a2b3c4d5e6f","pinned":true})");
        guard.guarded_invoke(call);
        benchmark::DoNotOptimize(call->answer);
    }
}
BENCHMARK(BM_SynchronousRoundTrip);

}  // namespace

BENCHMARK_MAIN();
