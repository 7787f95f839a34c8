#include "shell/application.h"

#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "desktop/command_host.h"
#include "shell/app_info.h"
#include "shell/app_scheme.h"
#include "shell/asset_store.h"
#include "shell/bridge_host.h"
#include "shell/drop_target.h"
#include "shell/embedded_assets.h"
#include "shell/gtk_shell_port.h"
#include "shell/main_thread_queue.h"
#include "shell/main_window.h"
#include "shell/native_dialogs.h"
#include "shell/page_recovery.h"
#include "shell/tray_icon.h"
#include "shell/web_shutdown.h"
#include "shell/web_view_factory.h"
#include "transport_usb/libusb_bus.h"
#include "webdav/webdav_server.h"

namespace vexan::shell {

namespace {

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::app");
}

bool wants_automation(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  }
  return false;
}

// Everything that lives from start-up to exit, owned in one place.
struct Program {
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool automation = false;
  MainThreadQueue queue;
  GtkShellPort port{queue};
  std::unique_ptr<desktop::CommandHost> commands;
  AssetStore assets{embedded_assets()};
  GtkApplication* app = nullptr;
  WebKitWebContext* context = nullptr;
  WebKitUserContentManager* content = nullptr;
  std::unique_ptr<MainWindow> window;
  std::unique_ptr<NativeDialogs> dialogs;
  std::unique_ptr<PageRecovery> recovery;
  std::unique_ptr<BridgeHost> bridge;
  std::unique_ptr<DropTarget> drop;
  std::unique_ptr<TrayIcon> tray;
  bool rendered = false;

  void page_rendered() {
    if (rendered) return;
    rendered = true;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    logger()->info("page first rendered {} ms after start", elapsed.count());
  }

  void show_main_window() {
    if (window && window->alive()) window->present();
  }

  void quit() { g_application_quit(G_APPLICATION(app)); }
};

WebKitWebView* on_automation_view(WebKitAutomationSession*, gpointer program) {
  auto* self = static_cast<Program*>(program);
  return self->window ? self->window->view() : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer program) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "vexan");
  webkit_application_info_set_version(info, 0, 1, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_view), program);
  logger()->info("automation session started");
}

// The audio preview's manager starts its audio thread here, once the window exists. Without it
// the program still runs; the preview commands then answer that their state is missing.
void register_audio(Program& self) {
  try {
    self.commands->states().manage(std::make_shared<audio::AudioManager>());
  } catch (const std::exception& error) {
    logger()->error("audio preview unavailable: {}", error.what());
  }
}

// The window "main" and then the setup of the tray, once GTK is ready.
void on_activate(GtkApplication* app, gpointer program) {
  auto& self = *static_cast<Program*>(program);
  if (self.window) {
    self.show_main_window();
    return;
  }
  self.context = make_web_context(self.automation);
  register_app_scheme(self.context, self.assets);
  if (self.automation) {
    g_signal_connect(self.context, "automation-started", G_CALLBACK(on_automation_started), &self);
  }
  self.content = webkit_user_content_manager_new();
  WebKitWebView* view = make_web_view(self.context, self.content, self.automation);
  self.window = std::make_unique<MainWindow>(app, view, [&self] { self.quit(); });
  self.dialogs = std::make_unique<NativeDialogs>(self.window->window());
  self.recovery = std::make_unique<PageRecovery>(view, *self.dialogs, [&self] { self.quit(); });
  CommandDispatch dispatch = [&self](std::string_view name, std::string args,
                                     desktop::Resolver resolve) {
    return self.commands->dispatch_command(name, std::move(args), std::move(resolve));
  };
  self.bridge =
      std::make_unique<BridgeHost>(view, self.content, self.queue, std::move(dispatch),
                                   *self.window, *self.dialogs, [&self] { self.page_rendered(); });
  self.bridge->set_recovered_query([&self] { return self.recovery && self.recovery->recovered(); });
  self.drop = std::make_unique<DropTarget>(GTK_WIDGET(view), self.window->page());
  self.port.attach_page(&self.window->page());
  const std::string start_uri(APP_START_URI);
  webkit_web_view_load_uri(view, start_uri.c_str());

  register_audio(self);
  self.tray =
      std::make_unique<TrayIcon>([&self] { self.show_main_window(); }, [&self] { self.quit(); });
  self.port.attach_tray(self.tray.get());
  logger()->info("vexan {} started", APP_VERSION);
}

// Closes the view and lets the web context end its processes in order, so that what the page
// stored just before (its settings in local storage) reaches the disk; bounded, since an exit
// must not hang on a helper that does not end.
void end_web_content(Program& self) {
  constexpr std::chrono::milliseconds BOUND{2000};
  const auto started = std::chrono::steady_clock::now();
  if (self.recovery) self.recovery->stop();
  // Answers and events still queued for the page find no page from here on.
  self.port.attach_page(nullptr);
  self.port.attach_tray(nullptr);
  self.tray.reset();
  const std::vector<pid_t> helpers = web_helper_processes();
  logger()->debug("closing the page; web processes {}", running_web_helpers(helpers));
  self.drop.reset();
  self.bridge.reset();
  self.recovery.reset();
  self.window.reset();
  self.dialogs.reset();
  g_clear_object(&self.content);
  g_clear_object(&self.context);
  const bool ended = wait_for_web_helpers(helpers, BOUND);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - started);
  if (ended) {
    logger()->info("web processes ended {} ms after the window closed", elapsed.count());
  } else {
    logger()->warn("web processes still running after {} ms ({}); exiting without them",
                   elapsed.count(), running_web_helpers(helpers));
  }
}

// One program per user session: the application registers its identifier on the session bus,
// and a second launch finds the first one there. Without a session bus it runs on its own; a
// bus that refuses the registration leaves it on its own as well, with a warning.
GtkApplication* unique_application(const std::string& identifier) {
  GtkApplication* app = gtk_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
  GError* error = nullptr;
  if (g_application_register(G_APPLICATION(app), nullptr, &error)) return app;
  logger()->warn("could not register {} on the session bus ({}); running on its own", identifier,
                 error != nullptr ? error->message : "unknown error");
  g_clear_error(&error);
  g_object_unref(app);
  return gtk_application_new(identifier.c_str(), G_APPLICATION_NON_UNIQUE);
}

}  // namespace

int run(int argc, char** argv) {
  core::log::configure_from_environment();
  // Lives until the process ends; _exit below never runs its destructor, on purpose.
  static Program instance;
  Program* program = &instance;
  program->automation = wants_automation(argc, argv);

  const std::string identifier(APP_IDENTIFIER);
  program->app = unique_application(identifier);
  if (g_application_get_is_remote(G_APPLICATION(program->app))) {
    // The program already running raises its window (its "activate"); this one touches neither
    // the player nor the WebDAV port, and ends.
    logger()->info("vexan is running already; its window is brought to the front");
    const int status = g_application_run(G_APPLICATION(program->app), 0, nullptr);
    core::log::shared_sink()->flush();
    std::fflush(nullptr);
    _exit(status);
  }

  program->assets.decode_largest_ahead();
  program->commands = std::make_unique<desktop::CommandHost>(program->port, usb::make_libusb_bus());
  // The WebDAV server is registered stopped, before any command can run.
  program->commands->states().manage(std::make_shared<webdav::WebDavServer>());
  g_signal_connect(program->app, "activate", G_CALLBACK(on_activate), program);
  const int status = g_application_run(G_APPLICATION(program->app), 0, nullptr);

  // The end of the loop ends the program: the tray icon goes, and command tasks still running
  // are abandoned where they stand (nothing is sent to the player).
  end_web_content(*program);
  logger()->info("exiting with code {}", status);
  core::log::shared_sink()->flush();
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace vexan::shell
