#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/native_dialogs.h"
#include "shell/reload_budget.h"

namespace vexan::shell {

// Brings the page back when its web process ends (a crash, the memory limit): the page is
// loaded again, at most three times a minute; after that the user is asked whether to reload
// or to quit. The back end keeps running throughout, so the reloaded page finds the
// connection as it was. Main thread only.
class PageRecovery {
 public:
  PageRecovery(WebKitWebView* view, NativeDialogs& dialogs, std::function<void()> quit);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // True while the page on show was loaded to replace one whose web process had ended; the
  // page asks once it runs, to tell the user.
  bool recovered() const { return recovered_; }

  // The program is ending on purpose: a web process that ends now is not brought back.
  void stop() { stopped_ = true; }

 private:
  static void on_terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                               gpointer self);
  static void on_load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_reload_cb(gpointer self);
  static void on_uri_cb(GObject*, GParamSpec*, gpointer self);
  void terminated(WebKitWebProcessTerminationReason reason);
  void schedule_reload();
  void ask(const std::string& reason);

  WebKitWebView* view_;
  NativeDialogs& dialogs_;
  std::function<void()> quit_;
  ReloadBudget budget_;
  std::string last_uri_;  // the page's address with its route, as last seen while it ran
  guint reload_source_ = 0;
  bool reloading_ = false;  // the next document to commit is the recovery's
  bool recovered_ = false;
  bool asking_ = false;
  bool stopped_ = false;
};

}  // namespace vexan::shell
