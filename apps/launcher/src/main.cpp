// Process entry of the launcher.
#include <gtk/gtk.h>

#include <csignal>

#include "zr_log/log.hpp"

int main(int argc, char** argv) {
    // Writing to a closed pipe or socket must fail with an error, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Zorvanta Launcher");
    gtk_window_set_default_size(GTK_WINDOW(window), 1280, 800);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    ZR_INFO("zorvanta_launcher_lib", "main window shown");
    gtk_main();
    return 0;
}
