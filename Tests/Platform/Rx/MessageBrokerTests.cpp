/*
 * Checks that a published message reaches the subscribers of its own type, in subscription order,
 * on the publishing thread and before Publish returns. Subscribers write to local variables, which
 * the tests read straight after publishing or after joining the publisher.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Rx/MessageBroker.h"

namespace Whitmoor::Platform::Rx {
namespace {

struct GreetingMessage {
    std::string Text;
};
struct CountMessage {
    int Count = 0;
};

TEST(MessageBrokerTest, DeliversEachTypeSynchronouslyInSubscriptionOrder) {
    MessageBroker broker;
    std::vector<std::string> heard;
    auto first = broker.Receive<GreetingMessage>().Subscribe(
        [&](const GreetingMessage& m) { heard.push_back("first " + m.Text); });
    // The returned handle is dropped, yet this subscriber still hears "again" below: letting go of
    // a handle does not end the subscription, only Dispose does.
    broker.Receive<GreetingMessage>().Subscribe(
        [&](const GreetingMessage& m) { heard.push_back("second " + m.Text); });
    broker.Receive<CountMessage>().Subscribe(
        [&](const CountMessage& m) { heard.push_back(std::to_string(m.Count)); });

    broker.Publish(GreetingMessage{"hello"});
    EXPECT_EQ(heard, std::vector<std::string>({"first hello", "second hello"}))
        << "delivered before Publish returns";
    first.Dispose();
    broker.Publish(CountMessage{3});
    broker.Publish(GreetingMessage{"again"});
    EXPECT_EQ(heard, std::vector<std::string>({"first hello", "second hello", "3", "second again"}));
}

TEST(MessageBrokerTest, DeliversOnThePublishingThread) {
    MessageBroker broker;
    std::thread::id deliveredOn;
    broker.Receive<CountMessage>().Subscribe(
        [&](const CountMessage&) { deliveredOn = std::this_thread::get_id(); });
    std::thread::id publisherId;
    std::thread publisher([&] {
        publisherId = std::this_thread::get_id();
        broker.Publish(CountMessage{1});
    });
    // The join must come before the comparison, as both ids are written on the publisher thread.
    publisher.join();
    EXPECT_EQ(deliveredOn, publisherId);
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
