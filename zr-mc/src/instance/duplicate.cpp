#include "zr_mc/gamefiles.hpp"
#include "zr_mc/instance/store.hpp"
#include "zr_rt/runtime.hpp"
#include "../text.hpp"

namespace zr_mc::instance::store {

namespace fs = std::filesystem;

asio::awaitable<Result<Instance>> duplicate_instance(fs::path instances, std::string source_id, std::string name) {
    auto loading = load_instance(instances, source_id);
    auto source = co_await std::move(loading);
    if (!source) co_return std::unexpected(source.error());
    auto new_name = std::string(text::trim(name));
    if (new_name.empty()) new_name = source->name + " (kopya)";

    auto making = make_instance_dir(instances, gamefiles::unique_instance_id(new_name));
    auto id = co_await std::move(making);
    if (!id) co_return std::unexpected(id.error());

    Instance copy = *source;
    copy.id = *id;
    copy.name = new_name;
    copy.created_at = now();
    copy.last_played_at.reset();
    copy.play_time_secs = 0;
    auto copying = zr_rt::spawn_blocking([&]() -> Result<void> {
        auto from = gamefiles::child_path(instances, source_id);
        auto to = gamefiles::child_path(instances, copy.id);
        if (!from) return std::unexpected(from.error());
        if (!to) return std::unexpected(to.error());
        if (auto copied = gamefiles::copy_dir_skipping_links(*from, *to); !copied) return copied;
        return save_instance_blocking(instances, copy);
    });
    auto made = co_await std::move(copying);
    if (!made) {
        auto removing = zr_rt::spawn_blocking([&] {
            std::error_code ignored;
            if (auto folder = gamefiles::child_path(instances, copy.id)) fs::remove_all(*folder, ignored);
        });
        co_await std::move(removing);
        co_return std::unexpected(made.error());
    }
    co_return copy;
}

}  // namespace zr_mc::instance::store
