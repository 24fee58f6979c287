/*
 * Pins down how cancellation handles behave alone, in a group and in a replaceable slot. Each
 * cancel action leaves a trace in a counter or list, so the tests can tell which actions ran, how
 * often and in what order.
 */
#include <gtest/gtest.h>

#include "Platform/Rx/CompositeDisposable.h"
#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/SerialDisposable.h"

namespace Whitmoor::Platform::Rx {
namespace {

TEST(DisposableTest, CopiesShareOneDisposalThatRunsOnce) {
    int runs = 0;
    Disposable original([&runs] { ++runs; });
    Disposable copy = original;
    copy.Dispose();
    original.Dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(original.IsDisposed());
    EXPECT_TRUE(Disposable::Empty().IsDisposed()) << "an empty handle has nothing left to cancel";
}

TEST(DisposableTest, CompositeDisposesItsItemsAndLaterAdditions) {
    int runs = 0;
    CompositeDisposable group;
    // Each action adds a different power of ten, so the total names the ones that ran: 11 means
    // this one and the later 10, without the removed 100.
    Disposable kept([&runs] { runs += 1; });
    Disposable removed([&runs] { runs += 100; });
    group.Add(kept);
    group.Add(removed);
    group.Remove(removed);

    group.Clear();
    EXPECT_EQ(runs, 1) << "Clear disposes what is held, not what was removed";
    EXPECT_FALSE(group.IsDisposed());

    group.Add(Disposable([&runs] { runs += 10; }));
    group.Dispose();
    EXPECT_EQ(runs, 11);
    group.Add(Disposable([&runs] { runs += 1000; }));
    EXPECT_EQ(runs, 1011) << "an addition after Dispose is disposed at once";
    EXPECT_FALSE(removed.IsDisposed());
}

TEST(DisposableTest, SerialDisposesThePreviousOnEachSet) {
    std::vector<int> disposed;
    SerialDisposable serial;
    serial.Set(Disposable([&] { disposed.push_back(1); }));
    serial.Set(Disposable([&] { disposed.push_back(2); }));
    EXPECT_EQ(disposed, std::vector<int>({1}));
    // Clear cancels the current item but leaves the slot usable, unlike disposal.
    serial.Clear();
    EXPECT_EQ(disposed, std::vector<int>({1, 2}));
    EXPECT_FALSE(serial.IsDisposed());

    // Disposing through a handle, as a composite would.
    CompositeDisposable group;
    group.Add(serial);
    group.Dispose();
    EXPECT_TRUE(serial.IsDisposed());
    // The slot is already disposed, so the new item is cancelled on arrival instead of being held.
    serial.Set(Disposable([&] { disposed.push_back(3); }));
    EXPECT_EQ(disposed, std::vector<int>({1, 2, 3}));
}

}  // namespace
}  // namespace Whitmoor::Platform::Rx
