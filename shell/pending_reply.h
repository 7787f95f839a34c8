#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "shell/main_thread_queue.h"

namespace vexan::shell {

// One call of the page that waits for its answer: the reply object of the message and the
// script context its value is made in. Touched on the main thread only; answers exactly once,
// and a call that is dropped unanswered is failed rather than left hanging.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  // `reply_text` is the bridge's [ok, jsonText] array (bridge_protocol.h).
  void answer(const std::string& reply_text);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  bool answered_ = false;
};

// The part of a pending call that may travel to worker threads: answering posts the reply
// through the main-thread queue, and dropping it unanswered fails the call there too.
class ReplyTicket {
 public:
  ReplyTicket(MainThreadQueue& queue, std::unique_ptr<PendingReply> reply);
  ~ReplyTicket();
  ReplyTicket(const ReplyTicket&) = delete;
  ReplyTicket& operator=(const ReplyTicket&) = delete;

  // Only the first answer counts.
  void answer(std::string reply_text);

 private:
  MainThreadQueue& queue_;
  std::shared_ptr<PendingReply> reply_;
  std::atomic<bool> answered_{false};
};

}  // namespace vexan::shell
