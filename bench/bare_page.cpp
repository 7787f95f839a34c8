// The floor for the page's cost: the least page of each kind the benchmarks measure, in the
// program's own kind of window (1024×720, no decorations, transparent, the page drawing its
// background) with the program's rendering (the shell's acceleration choice, which reads
// VEXAN_WEBVIEW_COMPOSITING) and cache model. Its native side does over plain libusb what the
// page asks, on a thread of its own, and answers through the same kind of message handler.
//
//   bare_page [rows] [--scroll-steps SCRIPT]   that many plain table rows under a heading
//   bare_page --connect-screen                 the connect screen: a 2 s spark, an 8 s scan
//   bare_page --songs [--scroll-steps SCRIPT]  the songs page of the attached player (run it
//                                              under vexan_sim_usb): a virtual list and the
//                                              connected page's timers
//   bare_page --connect                        the same songs page, which connects on the line
//                                              "connect" and prints "connected {...}" with the
//                                              steps' times
//   bare_page --upload FILE                    a transmission page, which opens the player
//                                              ("opened"), uploads FILE to unit 0 on the line
//                                              "upload" and prints "uploaded {...}"
//
// Prints "page visible after N ms" once the first frame with the page's content has been
// drawn, and on the songs page "listed N rows after M ms" once the listed rows are drawn.
//
// With --scroll-steps SCRIPT (bench/scroll_steps.js) each line "scroll" on standard input
// scrolls the page's list (the songs page's `.scroller`, else the document) through its steps
// and prints "scroll steps {...}" with the figures as JSON, so the benchmark decides when the
// scrolling happens. (A line, not a signal: a signal handler in a program under the emulated
// bus's preload library stalled its page's calls.)
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "bench/bare_page_html.h"
#include "bench/bare_page_usb.h"
#include "shell/rendering_mode.h"

namespace {

using namespace vexan::bench;

const auto kStarted = std::chrono::steady_clock::now();
std::string page;
std::string scroll_script;
std::filesystem::path upload_path;
WebKitWebView* web_view = nullptr;
BarePlayer player;
std::shared_ptr<libusb_context> scan_context;

long elapsed_since_start_ms() {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - kStarted)
                               .count());
}

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The raw JSON value of `key` in the page's small flat message; empty when absent.
std::string member(std::string_view message, std::string_view key) {
  const std::string quoted = "\"" + std::string(key) + "\":";
  const std::size_t at = message.find(quoted);
  if (at == std::string_view::npos) return {};
  std::size_t begin = at + quoted.size();
  std::size_t end = begin;
  if (message[begin] == '"') {
    end = message.find('"', begin + 1);
    return end == std::string_view::npos ? std::string()
                                         : std::string(message.substr(begin + 1, end - begin - 1));
  }
  while (end < message.size() && message[end] != ',' && message[end] != '}') ++end;
  return std::string(message.substr(begin, end - begin));
}

// One call of the page waiting for its answer; answered on the main thread.
struct PendingCall {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  std::string answer;
  bool ok = true;

  PendingCall(WebKitScriptMessageReply* r, JSCContext* c)
      : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
  ~PendingCall() {
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  }
  PendingCall(const PendingCall&) = delete;
  PendingCall& operator=(const PendingCall&) = delete;
};

gboolean deliver(gpointer data) {
  const std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  if (call->ok) {
    JSCValue* value = jsc_value_new_string(call->context, call->answer.c_str());
    webkit_script_message_reply_return_value(call->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(call->reply, call->answer.c_str());
  }
  return G_SOURCE_REMOVE;
}

void answer(std::unique_ptr<PendingCall> call, Result<std::string> result) {
  call->ok = result.ok();
  call->answer = result.ok() ? std::move(result.value()) : result.error();
  g_idle_add(deliver, call.release());
}

// USB work runs off the main thread, as the program's does; the player serialises it.
template <class Work>
void off_main(std::unique_ptr<PendingCall> call, Work work) {
  std::thread([call = std::move(call), work = std::move(work)]() mutable {
    answer(std::move(call), work());
  }).detach();
}

// Runs a script in the page; its value is not wanted.
void run_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(web_view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// The upload's latest figures reach the page at most every 250 ms, as the program's page hands
// them on to its drawing.
constexpr std::chrono::milliseconds kProgressInterval{250};

struct Progress {
  std::size_t sent = 0;
  std::size_t total = 0;
};

gboolean show_progress(gpointer data) {
  const std::unique_ptr<Progress> progress(static_cast<Progress*>(data));
  run_script("benchProgress(" + std::to_string(progress->sent) + "," +
             std::to_string(progress->total) + ")");
  return G_SOURCE_REMOVE;
}

BlockSent paced_progress() {
  return [since = std::optional<Clock::time_point>{}](std::size_t sent, std::size_t total) mutable {
    const Clock::time_point now = Clock::now();
    if (!since) since = now;
    if (now - *since < kProgressInterval) return;
    since = now;
    g_idle_add(show_progress, std::make_unique<Progress>(Progress{sent, total}).release());
  };
}

Result<std::string> scan() {
  if (!scan_context) {
    Result<std::shared_ptr<libusb_context>> context = open_context();
    if (!context.ok()) return Error{context.error()};
    scan_context = context.value();
  }
  return scan_bus_json(scan_context.get());
}

gboolean on_call(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                 gpointer) {
  auto call = std::make_unique<PendingCall>(reply, jsc_value_get_context(value));
  gchar* raw = jsc_value_to_string(value);
  const std::string message(raw);
  g_free(raw);
  // The scroll steps' figures come as they are, after a word.
  constexpr std::string_view kScrolled = "scrolled ";
  if (message.starts_with(kScrolled)) {
    say("scroll steps " + message.substr(kScrolled.size()));
    answer(std::move(call), std::string("null"));
    return TRUE;
  }
  const std::string op = member(message, "op");
  const auto unit = static_cast<std::uint8_t>(std::atoi(member(message, "unit").c_str()));
  if (op == "scan") {
    off_main(std::move(call), [] { return scan(); });
  } else if (op == "open") {
    off_main(std::move(call), []() -> Result<std::string> {
      Status opened = player.open();
      if (!opened.ok()) return Error{opened.error()};
      return std::string("null");
    });
  } else if (op == "storage") {
    off_main(std::move(call), [unit] { return player.storage_json(unit); });
  } else if (op == "list") {
    const std::uint32_t type = member(message, "kind") == "playlists" ? kTypePlaylist : kTypeSong;
    off_main(std::move(call), [unit, type] { return player.files_json(unit, type); });
  } else if (op == "upload") {
    off_main(std::move(call), [] { return player.upload_json(upload_path, paced_progress()); });
  } else if (op == "opened") {
    say("opened");
    answer(std::move(call), std::string("null"));
  } else if (op == "connected" || op == "uploaded") {
    say(op + " " + message);
    answer(std::move(call), std::string("null"));
  } else if (op == "status") {
    answer(std::move(call), std::string(R"({"type":"stopped"})"));
  } else if (op == "shown") {
    say("page visible after " + std::to_string(elapsed_since_start_ms()) + " ms");
    answer(std::move(call), std::string("null"));
  } else if (op == "refreshed") {
    // The minute's playlist walk is over: the benchmarks measure idle from one to the next.
    say("playlists refreshed after " + std::to_string(elapsed_since_start_ms()) + " ms");
    answer(std::move(call), std::string("null"));
  } else if (op == "listed") {
    say("listed " + member(message, "rows") + " rows after " +
        std::to_string(elapsed_since_start_ms()) + " ms");
    answer(std::move(call), std::string("null"));
  } else {
    std::fprintf(stderr, "bare_page: the page failed: %s\n", message.c_str());
    answer(std::move(call), Error{"unknown call " + op});
  }
  return TRUE;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream =
      g_memory_input_stream_new_from_data(page.data(), static_cast<gssize>(page.size()), nullptr);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(page.size()), "text/html");
  g_object_unref(stream);
}

void script_done(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (error) {
    // Said on stdout too, where the benchmark waits for the figures.
    say("scroll steps {\"error\": \"the script did not run\"}");
    std::fprintf(stderr, "bare_page: scroll script: %s\n", error->message);
    g_error_free(error);
  }
  if (value) g_object_unref(value);
}

void scroll_now(gpointer view) {
  const std::string call =
      scroll_script +
      "\n;vexanScrollSteps(document.querySelector('.scroller') || document.scrollingElement)"
      ".then((figures) => window.webkit.messageHandlers.bare.postMessage("
      "'scrolled ' + JSON.stringify(figures)));\n"
      // The script's own value is not the promise, which the view cannot hand back.
      "undefined;";
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), call.data(),
                                      static_cast<gssize>(call.size()), nullptr, nullptr, nullptr,
                                      script_done, nullptr);
}

// Each line "scroll" on standard input runs the steps once, "connect" the songs page's connect
// and "upload" the upload page's upload; the end of the input ends the watch.
gboolean on_input(GIOChannel* input, GIOCondition, gpointer view) {
  gchar* line = nullptr;
  const GIOStatus status = g_io_channel_read_line(input, &line, nullptr, nullptr, nullptr);
  if (status == G_IO_STATUS_NORMAL && line) {
    if (g_str_has_prefix(line, "scroll")) scroll_now(view);
    if (g_str_has_prefix(line, "connect")) run_script("benchConnect()");
    if (g_str_has_prefix(line, "upload")) run_script("benchUpload()");
  }
  g_free(line);
  return status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN;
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

// The program's window: no decorations, an RGBA visual where the screen has one, the page
// drawing everything (a transparent view).
GtkWidget* make_window(GtkWidget* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window))) {
    gtk_widget_set_visual(window, rgba);
  }
  gtk_widget_set_app_paintable(window, TRUE);
  const GdkRGBA transparent{0, 0, 0, 0};
  webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &transparent);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

int usage() {
  std::fprintf(stderr,
               "usage: bare_page [rows] [--scroll-steps SCRIPT] | bare_page --connect-screen | "
               "bare_page --songs [--scroll-steps SCRIPT] | bare_page --connect | "
               "bare_page --upload FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  long rows = 0;
  bool connect_screen = false;
  bool songs = false;
  bool connect = false;
  const char* scroll_path = nullptr;
  const char* upload_file = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--scroll-steps") == 0 && i + 1 < argc) {
      scroll_path = argv[++i];
    } else if (std::strcmp(argv[i], "--connect-screen") == 0) {
      connect_screen = true;
    } else if (std::strcmp(argv[i], "--songs") == 0) {
      songs = true;
    } else if (std::strcmp(argv[i], "--connect") == 0) {
      connect = true;
    } else if (std::strcmp(argv[i], "--upload") == 0 && i + 1 < argc) {
      upload_file = argv[++i];
    } else {
      char* end = nullptr;
      rows = std::strtol(argv[i], &end, 10);
      if (*argv[i] == '\0' || *end != '\0' || rows < 0) return usage();
    }
  }
  const int pages = int{connect_screen} + int{songs} + int{connect} + int{upload_file != nullptr};
  if (pages > 1 || (pages == 1 && rows) ||
      ((connect_screen || connect || upload_file) && scroll_path)) {
    return usage();
  }
  if (scroll_path && !read_file(scroll_path, scroll_script)) return 2;
  if (upload_file) upload_path = upload_file;
  page = connect_screen     ? connect_screen_page()
         : songs || connect ? songs_page(connect)
         : upload_file      ? upload_page(upload_path.filename().string())
                            : rows_page(rows);

  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context, "bare", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), "bare");

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::bare", G_CALLBACK(on_call),
                   nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "user-content-manager", content, nullptr));
  webkit_settings_set_hardware_acceleration_policy(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
      vexan::shell::acceleration_policy(g_getenv("VEXAN_WEBVIEW_COMPOSITING"), false));
  web_view = WEBKIT_WEB_VIEW(view);
  if (scroll_path || connect || upload_file) {
    GIOChannel* input = g_io_channel_unix_new(STDIN_FILENO);
    g_io_add_watch(input, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, view);
    g_io_channel_unref(input);
  }

  GtkWidget* window = make_window(view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://page/index.html");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
