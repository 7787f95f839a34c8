/*
 * Checks the channel's order, its two ways of ending and the wake-up of a waiting receiver.
 */
#include "audio/command_channel.h"

#include <gtest/gtest.h>

#include <thread>

namespace vexan::audio {
namespace {

TEST(CommandChannelTest, ValuesArriveInOrderAndTheEndComesAfterTheLastOne) {
  CommandChannel<int> channel;
  auto receiver = channel.receiver();
  for (int i = 1; i <= 3; ++i) EXPECT_TRUE(channel.send(i));
  channel.close();
  // The refused 4 must not enter the queue, or the last receive below would yield it instead of
  // the end.
  EXPECT_FALSE(channel.send(4));
  EXPECT_EQ(receiver.receive(), 1);
  EXPECT_EQ(receiver.receive(), 2);
  EXPECT_EQ(receiver.receive(), 3);
  EXPECT_EQ(receiver.receive(), std::nullopt);
}

TEST(CommandChannelTest, SendingFailsOnceTheReceiverIsGone) {
  CommandChannel<std::unique_ptr<int>> channel;
  {
    // The receiver dies with this block while a value is still queued; its destructor sets the
    // flag that makes the next send fail.
    auto receiver = channel.receiver();
    EXPECT_TRUE(channel.send(std::make_unique<int>(1)));
  }
  EXPECT_FALSE(channel.send(std::make_unique<int>(2)));
}

TEST(CommandChannelTest, AWaitingReceiverWakesForAValueAndForTheEnd) {
  CommandChannel<int> channel;
  std::vector<int> received;
  std::thread consumer([&received, receiver = channel.receiver()]() mutable {
    while (auto value = receiver.receive()) received.push_back(*value);
  });
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(channel.send(i));
  channel.close();
  // The consumer writes `received` without a lock, so it may be read only after the join.
  consumer.join();
  ASSERT_EQ(received.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(received[i], i);
}

}  // namespace
}  // namespace vexan::audio
