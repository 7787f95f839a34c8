/*
 * Loads the page again after its web process ends, and asks the user once that happens too often.
 * Three signals of the view drive it: the end of the process takes from the reload budget and
 * queues a reload on the main loop, a committed load settles whether the page on show came from a
 * recovery, and an address change records where to return to. With the budget spent, a dialog
 * offers a fresh start or quitting. The signal and idle callbacks hold a raw pointer to the
 * object, so the destructor disconnects them.
 */
#include "shell/page_recovery.h"

#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "shell/app_info.h"
#include "shell/app_origin.h"

namespace vexan::shell {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t RELOADS_PER_WINDOW = 3;
// The dialog text in ask() spells out one minute, so it has to change along with this value.
constexpr auto RELOAD_WINDOW = 60s;

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::webview");
}

std::string reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "界面进程超出内存限制";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      return "界面进程被结束";
    case WEBKIT_WEB_PROCESS_CRASHED:
      break;
  }
  return "界面进程崩溃";
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, NativeDialogs& dialogs, std::function<void()> quit)
    : view_(view),
      dialogs_(dialogs),
      quit_(std::move(quit)),
      budget_(RELOADS_PER_WINDOW, RELOAD_WINDOW) {
  // Keeps the view alive until the destructor has disconnected from it.
  g_object_ref(view_);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&PageRecovery::on_terminated_cb),
                   this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&PageRecovery::on_load_changed_cb), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(&PageRecovery::on_uri_cb), this);
}

PageRecovery::~PageRecovery() {
  // A reload still queued would otherwise run on a destroyed object.
  if (reload_source_) g_source_remove(reload_source_);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void PageRecovery::on_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                    gpointer self) {
  static_cast<PageRecovery*>(self)->terminated(reason);
}

void PageRecovery::on_load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer self_ptr) {
  auto* self = static_cast<PageRecovery*>(self_ptr);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // A commit uses up the reloading mark: the first one after a recovery reload sets recovered_,
  // and the next ordinary load clears it again.
  self->recovered_ = self->reloading_;
  self->reloading_ = false;
}

void PageRecovery::on_uri_cb(GObject*, GParamSpec*, gpointer self_ptr) {
  auto* self = static_cast<PageRecovery*>(self_ptr);
  const char* uri = webkit_web_view_get_uri(self->view_);
  // A null address or one outside the app leaves the last good one in place, so a recovery returns
  // to the app.
  if (uri && is_app_uri(uri)) self->last_uri_ = uri;
}

void PageRecovery::terminated(WebKitWebProcessTerminationReason reason) {
  // The program's own shutdown ends the web process through the API; nothing to bring back.
  if (stopped_ || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const std::string reason_zh = reason_text(reason);
  // While the dialog is open, another end of the process neither takes from the budget nor opens a
  // second dialog.
  if (asking_) return;
  // Process ends at 0, 10 and 20 s each lead to a reload; one at 30 s finds three within the
  // minute and leads to the dialog.
  if (budget_.try_take(ReloadBudget::Clock::now())) {
    logger()->warn("the page's web process ended ({}); loading the page again", reason_zh);
    schedule_reload();
  } else {
    logger()->error("the page's web process ended ({}) again; asking the user", reason_zh);
    ask(reason_zh);
  }
}

void PageRecovery::schedule_reload() {
  // Not from inside the signal: the view finishes its own clean-up of the ended process first.
  if (reload_source_) return;
  reload_source_ = g_idle_add(&PageRecovery::on_reload_cb, this);
}

gboolean PageRecovery::on_reload_cb(gpointer self_ptr) {
  auto* self = static_cast<PageRecovery*>(self_ptr);
  // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; a stale id would
  // block later reloads and be removed a second time by the destructor.
  self->reload_source_ = 0;
  if (self->stopped_) return G_SOURCE_REMOVE;
  // Set before the load starts, so that its commit is recognised as the recovery's.
  self->reloading_ = true;
  // The same route as before: the view forgets the address's fragment with the process.
  const std::string uri = self->last_uri_.empty() ? std::string(APP_START_URI) : self->last_uri_;
  webkit_web_view_load_uri(self->view_, uri.c_str());
  return G_SOURCE_REMOVE;
}

void PageRecovery::ask(const std::string& reason) {
  asking_ = true;
  const std::string text =
      fmt::format("{}。一分钟内已自动重新加载 {} 次，界面仍无法运行。", reason, RELOADS_PER_WINDOW);
  dialogs_.choose(text, "vexan", MessageKind::error, "重新加载", "退出", [this](bool reload) {
    asking_ = false;
    if (stopped_) return;
    if (reload) {
      logger()->info("the user chose to load the page again");
      budget_.reset();
      // The reload the user asked for counts as the first of the new window, leaving two automatic
      // ones.
      budget_.try_take(ReloadBudget::Clock::now());
      schedule_reload();
    } else {
      logger()->info("the user chose to quit after the page failed");
      if (quit_) quit_();
    }
  });
}

}  // namespace vexan::shell
