/*
 * Turns each message the page posts into one native call and sends a JSON text back as its answer.
 * A message first passes the origin check, then is parsed, then goes by its op to the command,
 * window or dialog handler, or is answered on the spot. A shared ReplyTicket travels with the
 * call, so a callback that finishes long after its handler returned can still answer. Handlers
 * report bad input through the ticket, and what they throw is turned into an error answer in the
 * signal callback.
 */
#include "shell/bridge_host.h"

#include <exception>

#include <fmt/format.h>

#include "core/log.h"
#include "shell/app_info.h"
#include "shell/app_origin.h"
#include "shell/open_dialog_request.h"

namespace vexan::shell {

using nlohmann::json;

namespace {

std::shared_ptr<spdlog::logger> logger() {
  return core::log::get("vexan_shell::bridge");
}

}  // namespace

BridgeHost::BridgeHost(WebKitWebView* view, WebKitUserContentManager* content,
                       MainThreadQueue& queue, CommandDispatch dispatch, WindowActions& window,
                       NativeDialogs& dialogs, std::function<void()> on_page_rendered)
    : view_(view),
      content_(content),
      queue_(queue),
      dispatch_(std::move(dispatch)),
      window_(window),
      dialogs_(dialogs),
      on_page_rendered_(std::move(on_page_rendered)) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content_, HANDLER_NAME,
                                                                         nullptr);
  // The detail after "::" narrows the signal to this handler name, so messages posted to other
  // names on the same content manager do not arrive here.
  const std::string signal = fmt::format("script-message-with-reply-received::{}", HANDLER_NAME);
  handler_id_ =
      g_signal_connect(content_, signal.c_str(), G_CALLBACK(&BridgeHost::on_message_cb), this);
}

BridgeHost::~BridgeHost() {
  // The signal carries a raw pointer to this object, so it has to be cut before the members go
  // away.
  g_signal_handler_disconnect(content_, handler_id_);
  webkit_user_content_manager_unregister_script_message_handler(content_, HANDLER_NAME);
}

gboolean BridgeHost::on_message_cb(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self_ptr) {
  auto* self = static_cast<BridgeHost*>(self_ptr);
  // Only the page the binary carries may call; anything else is refused without a look at
  // what it sent.
  const char* uri = webkit_web_view_get_uri(self->view_);
  if (!uri || !is_app_uri(uri)) {
    logger()->warn("refused a bridge call from {}", uri ? uri : "(no document)");
    webkit_script_message_reply_return_error_message(reply, "refused");
    return TRUE;
  }
  // From here on the answer goes through the ticket. It is shared because the command and dialog
  // callbacks keep their own copies, which hold it alive after this function has returned.
  auto ticket = std::make_shared<ReplyTicket>(
      self->queue_, std::make_unique<PendingReply>(reply, jsc_value_get_context(value)));
  // Checked before the conversion, which would turn any script value into some text: a plain
  // object would arrive as "[object Object]" and be reported as bad JSON.
  if (!jsc_value_is_string(value)) {
    ticket->answer(bridge_error_reply("bridge message is not a string"));
    return TRUE;
  }
  // The caller owns this C string. The parsed request keeps copies of what it needs, so the string
  // can be freed before the request is handled.
  char* text = jsc_value_to_string(value);
  const ParsedBridgeRequest parsed = parse_bridge_request(text ? text : "");
  g_free(text);
  if (!parsed.request) {
    ticket->answer(bridge_error_reply(parsed.error));
    return TRUE;
  }
  // The caller is C code from GLib, which an exception must not unwind through, so a throw ends
  // here and the page gets its text as the error.
  try {
    self->handle(*parsed.request, ticket);
  } catch (const std::exception& e) {
    logger()->error("bridge call {} failed: {}", parsed.request->op, e.what());
    ticket->answer(bridge_error_reply(e.what()));
  }
  return TRUE;
}

void BridgeHost::handle(const BridgeRequest& request, const std::shared_ptr<ReplyTicket>& ticket) {
  if (request.op == "invoke") return handle_invoke(request, ticket);
  if (request.op.starts_with("window.")) return handle_window(request, ticket);
  if (request.op.starts_with("dialog.")) return handle_dialog(request, ticket);
  if (request.op == "app.getVersion") return ticket->answer(bridge_value_reply(APP_VERSION));
  if (request.op == "app.wasRecovered") {
    // The query is tested first because calling an empty std::function throws.
    return ticket->answer(bridge_value_reply(recovered_ && recovered_()));
  }
  if (request.op == "page.rendered") {
    if (on_page_rendered_) on_page_rendered_();
    return ticket->answer(bridge_value_reply(nullptr));
  }
  ticket->answer(bridge_error_reply(fmt::format("unknown bridge call {}", request.op)));
}

// Either the command layer takes the call and answers through the resolver, or this method answers
// with an error.
void BridgeHost::handle_invoke(const BridgeRequest& request,
                               const std::shared_ptr<ReplyTicket>& ticket) {
  const auto cmd = request.message.find("cmd");
  if (cmd == request.message.end() || !cmd->is_string()) {
    return ticket->answer(bridge_error_reply("invoke without a command name"));
  }
  const std::string name = cmd->get<std::string>();
  // The raw text is handed on without a parse. A call without "args" counts as one with an empty
  // object.
  std::string args_json = request.args.value_or("{}");
  // The text is JSON already, so it goes to bridge_reply; bridge_value_reply would encode it once
  // more. A success with {"a":1} is answered as [true,"{\"a\":1}"].
  desktop::Resolver resolve = [ticket](bool ok, std::string json_text) {
    ticket->answer(bridge_reply(ok, json_text));
  };
  // Stays false when no dispatcher was given too, so the page then hears "not found" and is not
  // left waiting.
  bool taken = false;
  if (dispatch_) {
    // Caught here and not only in on_message_cb, so that the page's error names the command.
    try {
      taken = dispatch_(name, std::move(args_json), resolve);
    } catch (const std::exception& e) {
      logger()->error("command {} could not start: {}", name, e.what());
      return ticket->answer(
          bridge_error_reply(fmt::format("command {} failed: {}", name, e.what())));
    }
  }
  if (!taken) ticket->answer(bridge_error_reply(fmt::format("command {} not found", name)));
}

void BridgeHost::handle_window(const BridgeRequest& request,
                               const std::shared_ptr<ReplyTicket>& ticket) {
  // "window." has seven characters, so "window.minimize" leaves "minimize". handle() has checked
  // the prefix, and the view stays valid because the request outlives this call.
  const std::string_view op = std::string_view(request.op).substr(7);
  const std::string null_reply = bridge_value_reply(nullptr);
  if (op == "isMaximized") return ticket->answer(bridge_value_reply(window_.is_maximized()));
  if (op == "minimize") {
    window_.minimize();
  } else if (op == "toggleMaximize") {
    window_.toggle_maximize();
  } else if (op == "close") {
    // Answer first: the window may be gone by the time the page's guard has decided.
    ticket->answer(null_reply);
    // Returns at once, since falling through would answer the same ticket again at the end.
    return window_.request_close();
  } else if (op == "destroy") {
    ticket->answer(null_reply);
    return window_.destroy();
  } else if (op == "startDragging") {
    window_.start_dragging();
  } else if (op == "startResizeDragging") {
    const std::string edge = string_field(request.message, "edge");
    if (!window_.start_resize_dragging(edge)) {
      return ticket->answer(bridge_error_reply(fmt::format("unknown window edge {}", edge)));
    }
  } else {
    return ticket->answer(bridge_error_reply(fmt::format("unknown bridge call {}", request.op)));
  }
  // Reached by the actions that have no result of their own and did not fail; the page gets null.
  ticket->answer(null_reply);
}

// Dialogs answer from their callbacks, each of which holds the ticket, so this method can return
// while the dialog is still open.
void BridgeHost::handle_dialog(const BridgeRequest& request,
                               const std::shared_ptr<ReplyTicket>& ticket) {
  const std::string_view op = std::string_view(request.op).substr(7);
  // The default covers only a missing field. The page may have sent "options" as an array or a
  // string, which is why title and kind below test for an object first.
  const json options = request.message.value("options", json::object());
  if (op == "open") {
    // The callback copies the "multiple" flag because this local may be gone when the user has
    // chosen.
    const OpenDialogRequest open_request = open_dialog_request_from_json(options);
    return dialogs_.open(
        open_request, [ticket, multiple = open_request.multiple](std::vector<std::string> paths) {
          ticket->answer(bridge_value_reply(open_dialog_answer(paths, multiple)));
        });
  }
  const std::string text = string_field(request.message, "text");
  const std::string title = options.is_object() ? string_field(options, "title") : "";
  const MessageKind kind =
      message_kind_from_text(options.is_object() ? string_field(options, "kind") : "");
  if (op == "message") {
    return dialogs_.message(text, title, kind,
                            [ticket] { ticket->answer(bridge_value_reply(nullptr)); });
  }
  if (op == "confirm") {
    return dialogs_.confirm(text, title, kind,
                            [ticket](bool ok) { ticket->answer(bridge_value_reply(ok)); });
  }
  ticket->answer(bridge_error_reply(fmt::format("unknown bridge call {}", request.op)));
}

}  // namespace vexan::shell
