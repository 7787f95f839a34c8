/*
 * Brings the answer to a page's call back to the main thread. A ReplyTicket only posts to the
 * queue, and the PendingReply behind it touches the WebKit objects when the posted work runs.
 */
#include "shell/pending_reply.h"

#include "shell/bridge_protocol.h"

namespace vexan::shell {

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(static_cast<JSCContext*>(g_object_ref(context))) {}

PendingReply::~PendingReply() {
  // Has to come before the releases below, since answering still uses both objects.
  if (!answered_) answer(bridge_error_reply("the call ended without an answer"));
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void PendingReply::answer(const std::string& reply_text) {
  if (answered_) return;
  answered_ = true;
  JSCValue* value = jsc_value_new_string(context_, reply_text.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
}

ReplyTicket::ReplyTicket(MainThreadQueue& queue, std::unique_ptr<PendingReply> reply)
    : queue_(queue), reply_(std::move(reply)) {}

ReplyTicket::~ReplyTicket() {
  // The reply object may only be released on the main thread.
  queue_.post([reply = std::move(reply_)]() mutable { reply.reset(); });
}

void ReplyTicket::answer(std::string reply_text) {
  // The atomic exchange lets one of two racing threads win; the other posts nothing.
  if (answered_.exchange(true)) return;
  // The closure shares ownership, so the reply survives if the ticket is dropped before the queue
  // runs.
  queue_.post([reply = reply_, text = std::move(reply_text)] { reply->answer(text); });
}

}  // namespace vexan::shell
