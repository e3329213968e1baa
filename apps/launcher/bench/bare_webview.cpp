// Start-up benchmark floor (not a test): the least a GTK window with a web view showing a
// local page costs, to set the launcher's own start against on the same machine. With
// "--after-load" the window is shown only once its page has loaded, as the launcher's page
// shows its window only after its first screen: the floor of that rule.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const bool after_load = argc > 2 && std::strcmp(argv[2], "--after-load") == 0;
    if (argc < 2) return 2;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 712);
    gtk_window_set_title(GTK_WINDOW(window), "bare web view");
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (after_load)
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                             if (event == WEBKIT_LOAD_FINISHED) gtk_widget_show(GTK_WIDGET(data));
                         }),
                         window);
    gchar* uri = g_filename_to_uri(argv[1], nullptr, nullptr);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
    g_free(uri);
    if (after_load)
        gtk_widget_show(view);
    else
        gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
