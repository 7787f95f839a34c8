#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/framework/shell_port.h"
#include "shell/bridge_protocol.h"
#include "shell/main_thread_queue.h"
#include "shell/native_dialogs.h"
#include "shell/pending_reply.h"
#include "shell/window_actions.h"

namespace vexan::shell {

// Hands a program command to the command layer: true when it took the call (and will resolve
// it once), false when it does not know the name.
using CommandDispatch =
    std::function<bool(std::string_view name, std::string args_json, desktop::Resolver resolve)>;

// The native end of the page's bridge: the "vexan" script message handler. It answers only the
// page the program carries, routes "invoke" to the command layer and the window, dialog and
// version calls to the shell, and answers through the main-thread queue. Main thread only.
class BridgeHost {
 public:
  BridgeHost(WebKitWebView* view, WebKitUserContentManager* content, MainThreadQueue& queue,
             CommandDispatch dispatch, WindowActions& window, NativeDialogs& dialogs,
             std::function<void()> on_page_rendered);
  ~BridgeHost();
  BridgeHost(const BridgeHost&) = delete;
  BridgeHost& operator=(const BridgeHost&) = delete;

  // Answers the page's "app.wasRecovered": whether it was loaded again after its web process
  // ended. Without it the answer is false.
  void set_recovered_query(std::function<bool()> recovered) { recovered_ = std::move(recovered); }

  // The name of the message handler the bridge script posts to.
  static constexpr const char* HANDLER_NAME = "vexan";

 private:
  static gboolean on_message_cb(WebKitUserContentManager*, JSCValue* value,
                                WebKitScriptMessageReply* reply, gpointer self);
  void handle(const BridgeRequest& request, const std::shared_ptr<ReplyTicket>& ticket);
  void handle_invoke(const BridgeRequest& request, const std::shared_ptr<ReplyTicket>& ticket);
  void handle_window(const BridgeRequest& request, const std::shared_ptr<ReplyTicket>& ticket);
  void handle_dialog(const BridgeRequest& request, const std::shared_ptr<ReplyTicket>& ticket);

  WebKitWebView* view_;
  WebKitUserContentManager* content_;
  MainThreadQueue& queue_;
  CommandDispatch dispatch_;
  WindowActions& window_;
  NativeDialogs& dialogs_;
  std::function<void()> on_page_rendered_;
  std::function<bool()> recovered_;
  gulong handler_id_ = 0;
};

}  // namespace vexan::shell
