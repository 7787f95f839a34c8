// The floor for the page's cost: one static page from a custom secure scheme in a plain
// 1024×720 GTK window, with the web view's default settings. `bare_page [rows]` shows that many
// plain table rows under a heading. Prints "page visible after N ms" once the first frame with
// the page's content has been drawn.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const auto kStarted = std::chrono::steady_clock::now();
std::string page;

std::string make_page(long rows) {
  std::string html =
      "<!doctype html><html><head><meta charset=utf-8><title>bare</title>"
      "<style>body{margin:0;font:13px sans-serif}td{padding:4px 8px;border-bottom:1px solid "
      "#eee}</style></head><body><h1>bare page</h1><table>";
  for (long i = 0; i < rows; ++i) {
    html += "<tr><td>" + std::to_string(i + 1) + "</td><td>Song title " + std::to_string(i) +
            "</td><td>Artist</td><td>Album</td><td>3:00</td><td>4.0 MB</td></tr>";
  }
  html +=
      "</table><script>requestAnimationFrame(()=>requestAnimationFrame(()=>"
      "window.webkit.messageHandlers.shown.postMessage(0)))</script></body></html>";
  return html;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
}

void shown(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer) {
  const auto elapsed = std::chrono::steady_clock::now() - kStarted;
  std::printf("page visible after %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  page = make_page(argc > 1 ? std::strtol(argv[1], nullptr, 10) : 0);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bare");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::shown", G_CALLBACK(shown), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "shown");
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
