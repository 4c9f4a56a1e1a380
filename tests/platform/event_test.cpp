#include <gmock/gmock.h>

#include <vector>

#include "platform/event.h"
#include "platform/random.h"
#include "platform/singleton.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

TEST(Event, RaisesInSubscriptionOrder) {
  Event<int> e;
  std::vector<std::string> got;
  e.add([&](int v) { got.push_back("a" + std::to_string(v)); });
  e.add([&](int v) { got.push_back("b" + std::to_string(v)); });
  e.raise(1);
  EXPECT_THAT(got, ElementsAre("a1", "b1"));
}

TEST(Event, ListenerRemovingItselfOrAnotherDuringRaise) {
  Event<> e;
  std::vector<std::string> got;
  Event<>::Id a = 0, c = 0;
  a = e.add([&] {
    got.push_back("a");
    e.remove(a);  // itself
  });
  e.add([&] {
    got.push_back("b");
    e.remove(c);  // another, not yet called
    e.add([&] { got.push_back("late"); });
  });
  c = e.add([&] { got.push_back("c"); });
  e.raise();
  EXPECT_THAT(got, ElementsAre("a", "b"));
  got.clear();
  e.raise();
  EXPECT_THAT(got, ElementsAre("b", "late"));
}

TEST(Event, RemoveAllOfOneOwner) {
  Event<> e;
  int n = 0;
  int owner = 0;
  e.add([&] { ++n; }, &owner);
  e.add([&] { ++n; }, &owner);
  e.add([&] { n += 10; });
  e.removeAll(&owner);
  e.raise();
  EXPECT_EQ(n, 10);
}

struct Counter {
  static inline int made = 0;
  Counter() { ++made; }
  int value = 0;
};

TEST(Singleton, CreatedOnFirstUseAndResetWithTheEvents) {
  static Event<> processWide;
  resetAllSingletons();
  Counter::made = 0;
  EXPECT_FALSE(Singleton<Counter>::hasValue());
  Singleton<Counter>::instance().value = 5;
  EXPECT_EQ(Singleton<Counter>::instance().value, 5);
  EXPECT_EQ(Counter::made, 1);
  processWide.add([] {});
  resetAllSingletons();
  EXPECT_FALSE(Singleton<Counter>::hasValue());
  EXPECT_TRUE(processWide.empty());
  EXPECT_EQ(Singleton<Counter>::instance().value, 0);
  processWide.add([] {});
  resetAllSingletons();  // an event stays registered across resets
  EXPECT_TRUE(processWide.empty());
}

/// A singleton that publishes itself while it lives, as an owner of process-wide state does.
struct Publisher {
  static inline ProcessValue<Publisher*> current;
  static inline ProcessValue<int> lastSeen{-1};
  Publisher() { current = this; }
  ~Publisher() { lastSeen = 7; }  // a destructor may still write process-wide values
};

TEST(ProcessValue, BackToItsInitialValueAtEveryResetAfterTheSingletonsAreGone) {
  static ProcessValue<std::vector<int>> cache;
  resetAllSingletons();
  Singleton<Publisher>::instance();
  EXPECT_EQ(Publisher::current, Singleton<Publisher>::get());
  cache.get().push_back(3);
  resetAllSingletons();
  EXPECT_FALSE(Singleton<Publisher>::hasValue());
  EXPECT_EQ(Publisher::current, nullptr);
  EXPECT_EQ(Publisher::lastSeen, -1) << "values are reset after the singletons' destructors ran";
  EXPECT_TRUE(cache.get().empty());
  cache.get().push_back(4);
  resetAllSingletons();  // a value stays registered across resets
  EXPECT_TRUE(cache.get().empty());
}

TEST(Random, SeededRangesRepeatAndKeepTheirBounds) {
  Random a(42), b(42);
  bool sawTop = false;
  for (int i = 0; i < 10000; ++i) {
    int v = a.range(0, 3);
    EXPECT_EQ(v, b.range(0, 3));
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 3);
    float f = a.range(1.0f, 2.0f);
    b.range(1.0f, 2.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 2.0f);
    sawTop = sawTop || v == 2;
  }
  EXPECT_TRUE(sawTop);
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(Random(1).value(), Random(1).value());
  EXPECT_NE(Random(1).range(0, 1000000), Random(2).range(0, 1000000));
}

}  // namespace
}  // namespace qv
