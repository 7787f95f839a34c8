#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

namespace vexan::desktop {

// The threads that run command tasks. A task may block (on the device lock, on USB, on the
// file system), so the pool never lets a queued task wait for a busy thread: when no thread is
// idle it starts another one. Threads that stay idle for `idle_timeout` end, down to none.
class TaskPool {
 public:
  explicit TaskPool(std::chrono::milliseconds idle_timeout = std::chrono::seconds(30));
  // Runs every task already submitted to its end, then joins the threads.
  ~TaskPool();
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  // Queues the task. False when no thread could be started to run it (the task is dropped).
  // A task that throws is caught and logged; it never ends the process.
  bool submit(std::function<void()> task);

  // Threads alive right now (busy or idle).
  std::size_t thread_count() const;

 private:
  struct Worker {
    std::thread thread;
    bool finished = false;
  };

  void run_worker(std::list<Worker>::iterator self);
  void reap_finished_locked(std::list<std::thread>& to_join);

  const std::chrono::milliseconds idle_timeout_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::list<Worker> workers_;
  std::size_t idle_ = 0;
  std::size_t alive_ = 0;
  bool stopping_ = false;
};

}  // namespace vexan::desktop
