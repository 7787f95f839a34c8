#pragma once

#include <glib.h>

#include <chrono>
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
  // Posts a job that may wait up to `hold` for company: when nothing else is due, the queue
  // runs after the hold instead of at once. A job posted with `post` ends the hold: the order
  // stays the order of posting, and no job posted after it waits for a hold.
  void post_held(std::function<void()> job, std::chrono::milliseconds hold);

  // Jobs run per turn of the main loop before other sources get theirs.
  static constexpr std::size_t BATCH = 64;

 private:
  static gboolean drain_cb(gpointer self);
  // With mutex_ held: has the queue drained after `hold` (at once for zero), unless a drain is
  // already due that soon.
  void schedule(std::chrono::milliseconds hold);
  // Runs up to BATCH jobs, then schedules the next turn when more wait.
  void drain();

  GMainContext* context_;
  std::mutex mutex_;
  std::deque<std::function<void()>> jobs_;
  guint source_id_ = 0;  // the pending drain, 0 when none is scheduled
  bool held_ = false;    // the pending drain waits for a hold
};

}  // namespace vexan::shell
