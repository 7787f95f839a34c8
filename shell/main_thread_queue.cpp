#include "shell/main_thread_queue.h"

#include <exception>

#include "core/log.h"

namespace vexan::shell {

MainThreadQueue::MainThreadQueue(GMainContext* context)
    : context_(context ? g_main_context_ref(context) : g_main_context_ref_thread_default()) {}

MainThreadQueue::~MainThreadQueue() {
  {
    const std::lock_guard lock(mutex_);
    if (source_id_ != 0) {
      if (GSource* source = g_main_context_find_source_by_id(context_, source_id_)) {
        g_source_destroy(source);
      }
      source_id_ = 0;
    }
    jobs_.clear();
  }
  g_main_context_unref(context_);
}

void MainThreadQueue::post(std::function<void()> job) {
  const std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  schedule(std::chrono::milliseconds::zero());
}

void MainThreadQueue::post_held(std::function<void()> job, std::chrono::milliseconds hold) {
  const std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  schedule(hold);
}

void MainThreadQueue::schedule(std::chrono::milliseconds hold) {
  if (source_id_ != 0) {
    if (!held_ || hold.count() > 0) return;
    // A job that is due ends the hold of those before it.
    if (GSource* pending = g_main_context_find_source_by_id(context_, source_id_)) {
      g_source_destroy(pending);
    }
  }
  held_ = hold.count() > 0;
  GSource* source = hold.count() > 0 ? g_timeout_source_new(static_cast<guint>(hold.count()))
                                     : g_idle_source_new();
  // Below redraws and resizes, so a busy queue never freezes the window.
  g_source_set_priority(source, G_PRIORITY_DEFAULT_IDLE);
  g_source_set_callback(source, &MainThreadQueue::drain_cb, this, nullptr);
  source_id_ = g_source_attach(source, context_);
  g_source_unref(source);
}

gboolean MainThreadQueue::drain_cb(gpointer self) {
  static_cast<MainThreadQueue*>(self)->drain();
  return G_SOURCE_REMOVE;
}

void MainThreadQueue::drain() {
  {
    const std::lock_guard lock(mutex_);
    source_id_ = 0;
  }
  // A batch at a time, so a flood of progress events never keeps the window from drawing or
  // answering input; the order stays the order of posting.
  for (std::size_t done = 0; done < BATCH; ++done) {
    std::function<void()> job;
    {
      const std::lock_guard lock(mutex_);
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // A job that throws must not take the main loop (and every later answer) with it.
    try {
      job();
    } catch (const std::exception& e) {
      core::log::get("vexan_shell::bridge")->error("main-thread job failed: {}", e.what());
    } catch (...) {
      core::log::get("vexan_shell::bridge")->error("main-thread job failed");
    }
  }
  const std::lock_guard lock(mutex_);
  if (!jobs_.empty()) schedule(std::chrono::milliseconds::zero());
}

}  // namespace vexan::shell
