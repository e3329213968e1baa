#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "gui_support.hpp"
#include "zr_shell/plugins/autostart.hpp"
#include "zr_shell/plugins/tray.hpp"
#include "zr_shell/plugins/window_state.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace gui {
namespace {

struct Child {
    GPid pid = 0;
    int out = -1;
    std::string output;
    bool read_until(const std::string& needle, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (output.find(needle) == std::string::npos) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            pollfd poll_fd{out, POLLIN, 0};
            if (::poll(&poll_fd, 1, 100) > 0) {
                char buffer[1024];
                const ssize_t got = ::read(out, buffer, sizeof buffer);
                if (got <= 0)
                    return output.find(needle) != std::string::npos;
                output.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return true;
    }
};

Child spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& arg : copy)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Child child;
    GError* error = nullptr;
    g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &child.pid,
                             nullptr, &child.out, nullptr, &error);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    return child;
}

int wait_exit(GPid pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SingleInstance, SecondStartHandsItsLinkToTheFirstAndExits) {
    const fs::path folder = fs::temp_directory_path() / ("zr-single-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto first = spawn({ZR_FIXTURE_APP, "--single-instance", folder.string()});
    ASSERT_TRUE(first.read_until("ready")) << first.output;

    auto second = spawn({ZR_FIXTURE_APP, "--single-instance", folder.string(), "zorvanta://play"});
    ASSERT_TRUE(second.read_until("handed-over")) << second.output;
    EXPECT_EQ(wait_exit(second.pid), 0);
    EXPECT_TRUE(first.read_until("deep-link: [\"zorvanta://play\"]")) << first.output;

    // Without a link (or with more than one argument) only the hand-over happens.
    auto third = spawn({ZR_FIXTURE_APP, "--single-instance", folder.string(), "zorvanta://diz", "extra"});
    EXPECT_EQ(wait_exit(third.pid), 0);
    EXPECT_TRUE(first.read_until("hand-over: 3 arguments")) << first.output;
    EXPECT_EQ(first.output.find("zorvanta://diz"), std::string::npos);

    ::kill(first.pid, SIGTERM);
    wait_exit(first.pid);
    g_spawn_close_pid(first.pid);
    fs::remove_all(folder);
}

TEST(SingleInstance, RelaunchTakesTheLockAgainInsteadOfHandingOverToItself) {
    const fs::path folder = fs::temp_directory_path() / ("zr-relaunch-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    auto first = spawn({ZR_FIXTURE_APP, "--single-instance", folder.string(), "--relaunch-once"});
    ASSERT_TRUE(first.read_until("relaunched\n")) << first.output;
    EXPECT_EQ(first.output.find("handed-over"), std::string::npos);
    // The relaunched image holds the lock: a new start hands over to it.
    auto second = spawn({ZR_FIXTURE_APP, "--single-instance", folder.string(), "zorvanta://home"});
    EXPECT_EQ(wait_exit(second.pid), 0);
    EXPECT_TRUE(first.read_until("deep-link: [\"zorvanta://home\"]")) << first.output;
    ::kill(first.pid, SIGTERM);
    wait_exit(first.pid);
    g_spawn_close_pid(first.pid);
    fs::remove_all(folder);
}

TEST(Autostart, EntryGoesToTheXdgConfigurationFolder) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    zr_shell::plugins::Autostart autostart("Zorvanta Launcher", {"--minimized"}, "/usr/bin/zorvanta-launcher");
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(fs::is_regular_file(fs::path(config) / "autostart" / "Zorvanta Launcher.desktop"));
    ASSERT_TRUE(autostart.disable());
}

TEST(Relaunch, RunsTheProgramNowAtItsPathAfterAnUpdate) {
    const fs::path folder = fs::temp_directory_path() / ("zr-update-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const auto program = folder / "launcher";
    fs::copy_file(ZR_FIXTURE_APP, program);
    auto running = spawn({program.string(), "--relaunch-when", (folder / "go").string()});
    ASSERT_TRUE(running.read_until("ready")) << running.output;
    // The update replaces the file; the running image keeps the old one.
    const auto replacement = folder / "launcher.new";
    std::ofstream(replacement) << "#!/bin/sh\necho new version \"$@\"\n";
    fs::permissions(replacement, fs::perms::owner_all);
    fs::rename(replacement, program);
    std::ofstream(folder / "go") << "";
    EXPECT_TRUE(running.read_until("new version --relaunch-when")) << running.output;
    EXPECT_EQ(wait_exit(running.pid), 0);
    fs::remove_all(folder);
}

class PluginsGui : public WindowsTest {};

TEST_F(PluginsGui, WindowStateIsSavedForMainOnlyAndRestored) {
    const fs::path folder = fs::temp_directory_path() / ("zr-state-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    auto keeper = std::make_shared<zr_shell::plugins::WindowStateKeeper>(
        zr_shell::plugins::kWindowStateFile, folder, zr_shell::plugins::kStateSize | zr_shell::plugins::kStatePosition |
                                                         zr_shell::plugins::kStateMaximized,
        std::set<std::string>{"voice"});
    EXPECT_EQ(keeper->file(), folder / ".window-state-v2.json");
    auto main = open_window("main");
    auto voice = open_window("voice", "second.html");
    ASSERT_TRUE(main && voice);
    main->set_inner_size({640, 480});
    pump_until([&] { return main->inner_size() == zr_shell::PhysicalSize{640, 480}; }, std::chrono::seconds(3));
    ASSERT_TRUE(keeper->save(*app(), 7));
    std::ifstream in(folder / ".window-state-v2.json");
    const auto saved = json::parse(in);
    EXPECT_TRUE(saved.contains("main"));
    EXPECT_FALSE(saved.contains("voice"));
    EXPECT_EQ(saved["main"]["width"], main->inner_size().width);
    EXPECT_EQ(saved["main"]["maximized"], false);

    // A damaged file is ignored, never fatal.
    std::ofstream(folder / "broken.json") << "{not json";
    zr_shell::plugins::WindowStateKeeper broken(folder / "broken.json", folder, 7, {});
    EXPECT_TRUE(broken.read().empty());

    // A new start restores the saved size.
    zr_shell::plugins::WindowStateKeeper again(zr_shell::plugins::kWindowStateFile, folder, 7, {"voice"});
    main->set_inner_size({500, 400});
    pump_until([&] { return main->inner_size() == zr_shell::PhysicalSize{500, 400}; }, std::chrono::seconds(3));
    again.restore(*main);
    EXPECT_TRUE(pump_until([&] { return main->inner_size().width == saved["main"]["width"]; }, std::chrono::seconds(3)));
    fs::remove_all(folder);
}

TEST_F(PluginsGui, TrayMenuFollowsItsItemsWithOrWithoutAHost) {
    std::string chosen;
    auto tray = zr_shell::plugins::Tray::create(
        *app(), "main", app()->window_icon(), "Zorvanta Launcher",
        {{"open", "Open", true}, zr_shell::plugins::TrayItem::separator(), {"quit", "Quit", true}},
        [&](const std::string& id) { chosen = id; }, [] {});
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->menu_labels(), (std::vector<std::string>{"Open", "\u2014", "Quit"}));
    tray->set_menu({{"open", "Aç", true}, {"play", "Oyunda", false}});
    EXPECT_EQ(tray->menu_labels(), (std::vector<std::string>{"Aç", "Oyunda"}));
    tray->set_tooltip("Sesli sohbette");
}

}  // namespace
}  // namespace gui

#include "zr_shell/plugins/notify.hpp"

namespace gui {
namespace {

// A stand-in notification service on the test's private session bus.
struct NotificationServer {
    GDBusConnection* bus = nullptr;
    guint owner = 0, object = 0;
    std::vector<std::pair<std::string, std::string>> shown;  // summary, body

    NotificationServer() {
        bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        static const char* xml =
            "<node><interface name='org.freedesktop.Notifications'>"
            "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/>"
            "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='s' direction='in'/>"
            "<arg type='as' direction='in'/><arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>"
            "<arg type='u' direction='out'/></method>"
            "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
            "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
            "</interface></node>";
        GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(xml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
               GDBusMethodInvocation* invocation, gpointer data) {
                auto* self = static_cast<NotificationServer*>(data);
                if (std::string_view(method) == "Notify") {
                    const gchar *summary = nullptr, *body = nullptr;
                    g_variant_get_child(parameters, 3, "&s", &summary);
                    g_variant_get_child(parameters, 4, "&s", &body);
                    self->shown.emplace_back(summary, body);
                    g_dbus_method_invocation_return_value(invocation,
                                                          g_variant_new("(u)", static_cast<guint32>(self->shown.size())));
                } else {
                    g_dbus_method_invocation_return_value(invocation, nullptr);
                }
            },
            nullptr, nullptr, {}};
        object = g_dbus_connection_register_object(bus, "/org/freedesktop/Notifications", info->interfaces[0], &vtable,
                                                   this, nullptr, nullptr);
        g_dbus_node_info_unref(info);
        owner = g_bus_own_name_on_connection(bus, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_REPLACE,
                                             nullptr, nullptr, nullptr, nullptr);
    }
    ~NotificationServer() {
        g_bus_unown_name(owner);
        g_dbus_connection_unregister_object(bus, object);
        g_object_unref(bus);
    }
    void click(std::uint32_t id) {
        g_dbus_connection_emit_signal(bus, nullptr, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                      "ActionInvoked", g_variant_new("(us)", id, "default"), nullptr);
    }
};

TEST(Notifications, BodiesAreEscapedAndClicksComeBack) {
    NotificationServer server;
    pump_for(std::chrono::milliseconds(200));
    auto notifications = std::make_shared<zr_shell::plugins::Notifications>("Zorvanta Launcher");
    std::optional<std::uint32_t> id;
    bool answered = false;
    notifications->show({"Ali <3", "<b>hi</b> & <a href='x'>link</a>", 0, false}, [&](auto shown) {
        id = shown;
        answered = true;
    });
    ASSERT_TRUE(pump_until([&] { return answered; }));
    ASSERT_TRUE(id);
    ASSERT_EQ(server.shown.size(), 1u);
    EXPECT_EQ(server.shown[0].first, "Ali <3");
    EXPECT_EQ(server.shown[0].second, "&lt;b&gt;hi&lt;/b&gt; &amp; &lt;a href=&apos;x&apos;&gt;link&lt;/a&gt;");
    std::optional<std::uint32_t> clicked;
    notifications->on_click([&](std::uint32_t which) { clicked = which; });
    server.click(999);  // not ours
    server.click(*id);
    ASSERT_TRUE(pump_until([&] { return clicked.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*clicked, *id);
}

}  // namespace
}  // namespace gui
