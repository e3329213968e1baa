#include "startup/logging.hpp"

#include <glib.h>
#include <sys/stat.h>

#include <regex>

#include "support.hpp"
#include "zr_data/logs.hpp"

namespace {

using namespace zorvanta_launcher_lib;
using namespace zorvanta_launcher_lib::testing;
using zr_log::Level;

TEST(LogFilter, DefaultUnlessEveryDirectiveReads) {
    struct Case { std::optional<std::string> variable; const char* target; Level level; bool enabled; };
    const Case cases[] = {
        {std::nullopt, "zorvanta_launcher_lib::commands::launch", Level::Debug, true},
        {std::nullopt, "zr_social::service", Level::Debug, true},
        {std::nullopt, "zr_social::service", Level::Trace, false},
        {std::nullopt, "glib::Gtk", Level::Debug, false},
        {std::nullopt, "glib::Gtk", Level::Info, true},
        {std::nullopt, "zr_net::websocket::protocol", Level::Debug, false},
        {"trace", "glib::Gtk", Level::Trace, true},
        {"trace", "zr_net::websocket::protocol", Level::Debug, false},
        {"trace", "zr_net::websocket::stream", Level::Info, true},
        {"warn,zr_mc=bogus", "zr_mc::install", Level::Debug, true},  // one bad directive: the default
        {"warn,zr_mc=bogus", "other", Level::Info, true},
        {"warn", "zorvanta_launcher_lib", Level::Info, false},
        {std::string("\xff"), "zr_x", Level::Debug, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or("(unset)") + " " + c.target);
        auto filter = logging::choose_filter(c.variable);
        EXPECT_EQ(filter.enabled(c.level, c.target), c.enabled);
    }
}

TEST(LogFile, LineFormat) {
    ScopedEnv tz("TZ", "UTC");
    ::tzset();
    zr_log::Field fields[] = {{"files", 3}, {"path", "/a b"}};
    zr_log::Record record{Level::Info, "zorvanta_launcher_lib::reset", "the launcher was reset", fields};
    auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1772373909123));
    EXPECT_EQ(logging::file_line(record, when),
              "2026-03-01 14:05:09.123  INFO zorvanta_launcher_lib::reset: the launcher was reset files=3 path=\"/a b\"\n");
}

// Installs the process-wide sink: the last test of this binary that looks at log output.
TEST(LogInstall, WritesThePrivateDayFileOnce) {
    TempDir dir;
    ScopedEnv filter(logging::filter_variable, std::nullopt);
    logging::install(dir.path());
    ZR_DEBUG("zorvanta_launcher_lib::identity", "a debug line of our own");
    ZR_DEBUG("glib::Gtk", "a debug line of another library");
    auto file = dir.path() / "logs" / zr_data::DailyLog::file_name(zr_data::DailyLog::local_today());
    auto text = read_file(file);
    EXPECT_NE(text.find("DEBUG zorvanta_launcher_lib::identity: a debug line of our own"), std::string::npos);
    EXPECT_EQ(text.find("another library"), std::string::npos);
    // GTK's own warnings take GLib's structured road, and reach the day file too.
    g_log_structured("Gtk", G_LOG_LEVEL_WARNING, "MESSAGE", "a structured warning of the toolkit", "CODE_FILE", "gtkwindow.c");
    g_log("Gdk", G_LOG_LEVEL_WARNING, "a plain warning of the toolkit");
    text = read_file(file);
    EXPECT_NE(text.find(" WARN glib::Gtk: a structured warning of the toolkit"), std::string::npos) << text;
    EXPECT_NE(text.find(" WARN glib::Gdk: a plain warning of the toolkit"), std::string::npos) << text;
    EXPECT_EQ(text.find("\x1b["), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    TempDir other;
    logging::install(other.path());  // already installed: nothing changes
    EXPECT_FALSE(fs::exists(other.path() / "logs"));
}

}  // namespace
