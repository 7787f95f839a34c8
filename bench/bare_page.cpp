// The floor for the page's cost: one static page from a custom secure scheme in a plain
// 1024×720 GTK window, with the web view's default settings. `bare_page [rows]` shows that many
// plain table rows under a heading. Prints "page visible after N ms" once the first frame with
// the page's content has been drawn.
//
// `bare_page rows --scroll-steps SCRIPT` also loads SCRIPT (bench/scroll_steps.js); each SIGUSR1
// then scrolls the page through its steps and prints "scroll steps {...}" with the figures as
// JSON, so the benchmark decides when the scrolling happens.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const auto kStarted = std::chrono::steady_clock::now();
std::string page;
std::string scroll_script;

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

void scrolled(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  gchar* figures = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
  std::printf("scroll steps %s\n", figures);
  std::fflush(stdout);
  g_free(figures);
}

void script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) {
    // Said on stdout too, where the benchmark waits for the figures.
    std::printf("scroll steps {\"error\": \"the script did not run\"}\n");
    std::fprintf(stderr, "bare_page: scroll script: %s\n", error->message);
    std::fflush(stdout);
    g_error_free(error);
  }
  if (value) g_object_unref(value);
}

gboolean scroll_now(gpointer view) {
  const std::string call =
      scroll_script +
      "\n;vexanScrollSteps(document.scrollingElement).then((figures) =>"
      " window.webkit.messageHandlers.scrolled.postMessage(JSON.stringify(figures)));\n"
      // The script's own value is not the promise, which the view cannot hand back.
      "undefined;";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), call.data(),
                                      static_cast<gssize>(call.size()), nullptr, nullptr, nullptr,
                                      script_done, nullptr);
  return G_SOURCE_CONTINUE;
}

bool read_file(const char* path, std::string& text) {
  gchar* contents = nullptr;
  gsize length = 0;
  GError* error = nullptr;
  if (!g_file_get_contents(path, &contents, &length, &error)) {
    std::fprintf(stderr, "bare_page: cannot read %s: %s\n", path, error->message);
    g_error_free(error);
    return false;
  }
  text.assign(contents, length);
  g_free(contents);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  long rows = 0;
  const char* scroll_path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scroll-steps") == 0 && i + 1 < argc) {
      scroll_path = argv[++i];
    } else {
      char* end = nullptr;
      rows = std::strtol(argv[i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || rows < 0) {
        std::fprintf(stderr, "usage: bare_page [rows] [--scroll-steps SCRIPT]\n");
        return 2;
      }
    }
  }
  if (scroll_path && !read_file(scroll_path, scroll_script)) return 2;
  page = make_page(rows);

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bare");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::shown", G_CALLBACK(shown), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "shown");
  if (scroll_path) {
    g_signal_connect(content, "script-message-received::scrolled", G_CALLBACK(scrolled), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "scrolled");
  }
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  if (scroll_path) g_unix_signal_add(SIGUSR1, scroll_now, view);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
