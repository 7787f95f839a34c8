#include "desktop/framework/task_pool.h"

#include <exception>
#include <iterator>
#include <system_error>

#include "core/log.h"

namespace vexan::desktop {
namespace {

void run_guarded(const std::function<void()>& task) {
  try {
    task();
  } catch (...) {
    // A task answers its own failures; anything that still escapes is logged and dropped so
    // that the worker thread, and with it the process, lives on.
    try {
      std::string what = "unknown exception";
      try {
        throw;
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      core::log::get("vexan_desktop::commands")->error("task ended by an exception: {}", what);
    } catch (...) {
    }
  }
}

}  // namespace

TaskPool::TaskPool(std::chrono::milliseconds idle_timeout) : idle_timeout_(idle_timeout) {}

TaskPool::~TaskPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // Workers drain the queue before they end. A worker touches its own list node until its
  // last step, so nodes are only dropped once every thread has been joined.
  for (auto it = workers_.begin();; ++it) {
    std::thread to_join;
    {
      const std::lock_guard lock(mutex_);
      if (it == workers_.end()) break;
      to_join = std::move(it->thread);
    }
    if (to_join.joinable()) to_join.join();
  }
  const std::lock_guard lock(mutex_);
  workers_.clear();
}

void TaskPool::reap_finished_locked(std::list<std::thread>& to_join) {
  for (auto it = workers_.begin(); it != workers_.end();) {
    if (it->finished) {
      to_join.push_back(std::move(it->thread));
      it = workers_.erase(it);
    } else {
      ++it;
    }
  }
}

bool TaskPool::submit(std::function<void()> task) {
  std::list<std::thread> to_join;
  bool accepted = true;
  {
    const std::lock_guard lock(mutex_);
    if (stopping_) return false;
    reap_finished_locked(to_join);
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_) {
      // Every idle thread already has a queued task to take: this one needs a thread of its own.
      try {
        workers_.emplace_back();
        const auto self = std::prev(workers_.end());
        self->thread = std::thread(&TaskPool::run_worker, this, self);
        ++alive_;
      } catch (...) {
        workers_.pop_back();
        if (alive_ == 0) {
          queue_.pop_back();
          accepted = false;
        }
        // Otherwise a busy thread takes the task when it is free.
      }
    } else {
      wake_.notify_one();
    }
  }
  for (auto& t : to_join) t.join();
  return accepted;
}

std::size_t TaskPool::thread_count() const {
  const std::lock_guard lock(mutex_);
  return alive_;
}

void TaskPool::run_worker(std::list<Worker>::iterator self) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!queue_.empty()) {
      std::function<void()> task = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      run_guarded(task);
      task = nullptr;
      lock.lock();
      continue;
    }
    if (stopping_) break;
    ++idle_;
    const bool woken =
        wake_.wait_for(lock, idle_timeout_, [&] { return !queue_.empty() || stopping_; });
    --idle_;
    if (!woken) break;
  }
  self->finished = true;
  --alive_;
}

}  // namespace vexan::desktop
