#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace vexan::shell {

// The one first-in-first-out queue through which every answer and event reaches the page.
// Any thread may post; the jobs run on the thread of the GLib main context given at
// construction, in the order they were posted, so a progress event always runs before the
// answer of the command that sent it.
class MainThreadQueue {
 public:
  explicit MainThreadQueue(GMainContext* context = nullptr);
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  void post(std::function<void()> job);

  // Jobs run per turn of the main loop before other sources get theirs.
  static constexpr std::size_t BATCH = 64;

 private:
  static gboolean drain_cb(gpointer self);
  // Runs up to BATCH jobs; true when more wait.
  bool drain();

  GMainContext* context_;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  guint source_id_ = 0;  // the pending drain, 0 when none is scheduled
};

}  // namespace vexan::shell
