#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace vexan::audio {

// An unbounded first-in-first-out channel with one receiving end. Sending never blocks; it
// fails once the receiver is gone. The receiver sees the end once the channel is empty and
// the sending side has closed.
template <class T>
class CommandChannel {
  struct Shared {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<T> queue;
    bool sending_closed = false;
    bool receiver_gone = false;
  };

 public:
  class Receiver {
   public:
    explicit Receiver(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    ~Receiver() {
      if (!shared_) return;
      std::deque<T> dropped;
      {
        const std::lock_guard lock(shared_->mutex);
        shared_->receiver_gone = true;
        dropped.swap(shared_->queue);
      }
    }

    // Waits without a time limit for the next value; none once the channel has ended.
    std::optional<T> receive() {
      std::unique_lock lock(shared_->mutex);
      shared_->arrived.wait(lock,
                            [this] { return !shared_->queue.empty() || shared_->sending_closed; });
      if (shared_->queue.empty()) return std::nullopt;
      T value = std::move(shared_->queue.front());
      shared_->queue.pop_front();
      return value;
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  CommandChannel() : shared_(std::make_shared<Shared>()) {}
  CommandChannel(const CommandChannel&) = delete;
  CommandChannel& operator=(const CommandChannel&) = delete;
  ~CommandChannel() { close(); }

  // The one receiving end; call once.
  Receiver receiver() const { return Receiver(shared_); }

  // Queues `value`; false (and `value` is dropped) when the receiver is gone.
  bool send(T value) {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->receiver_gone || shared_->sending_closed) return false;
    shared_->queue.push_back(std::move(value));
    shared_->arrived.notify_one();
    return true;
  }

  // Ends the sending side: the receiver drains what is queued and then sees the end.
  void close() {
    const std::lock_guard lock(shared_->mutex);
    shared_->sending_closed = true;
    shared_->arrived.notify_all();
  }

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace vexan::audio
