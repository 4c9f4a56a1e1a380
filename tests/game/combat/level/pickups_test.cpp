// The pickups: the range messages of a weapon pickup, handing its weapon over, and health
// pickups healing whoever reaches them.
#include <gmock/gmock.h>

#include <string>
#include <utility>
#include <vector>

#include "../../services/trace_capture.h"
#include "game/combat/level/health_pickup.h"
#include "game/combat/level/weapon_pickup.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/unit_links.h"
#include "level_test_support.h"
#include "platform/log.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

/// The player's side as a pickup sees it: the range messages it hears and the weapons it gets.
class FakePlayer : public Component, public WeaponHolderLink {
 public:
  std::vector<std::pair<std::string, GameObject*>> heard;
  std::vector<Weapon> equipped;
  FakePlayer() {
    for (const char* m : {"ItemInRange", "ItemOutOfRange"})
      bindMethod(m, [this, m](const Arg& a) {
        GameObject* const* item = std::any_cast<GameObject*>(&a);
        heard.emplace_back(m, item ? *item : nullptr);
      });
  }
  void equipWeapon(const Weapon& weapon) override { equipped.push_back(weapon); }
};

class LevelPickups : public LevelTest {
 protected:
  GameObject& player(const std::string& name, float x, bool withHealth = true) {
    return engine.build([&]() -> GameObject& {
      GameObject& o = engine.createObject(name);
      o.setTag("Player");
      o.transform().localPosition = {x, 0, 0};
      o.addComponent<FakePlayer>();
      if (withHealth) {
        auto& h = o.addComponent<HealthSystem>();
        h.CurrentHp = 10;
      }
      return o;
    });
  }
  static FakePlayer& fake(GameObject& o) { return *o.getComponent<FakePlayer>(); }
  static void moveTo(GameObject& o, float x) { o.transform().localPosition = {x, 0, 0}; }

  template <class T>
  T& pickup(const std::string& name) {
    return engine.build([&]() -> T& { return engine.createObject(name).addComponent<T>(); });
  }
};

TEST_F(LevelPickups, WeaponPickupTellsOnePlayerOnceWhenItComesInRangeAndOnceWhenItLeaves) {
  GameObject& a = player("A", 5);
  GameObject& b = player("B", 9);  // far off throughout, until the end
  auto& item = pickup<WeaponPickup>("Bokken");
  GameObject* self = &item.gameObject();
  frames(2);
  EXPECT_THAT(fake(a).heard, IsEmpty());

  moveTo(a, 0.5f);
  frames(5);
  // B stays out of range all the while: that must not take the item away from A.
  EXPECT_THAT(fake(a).heard, ElementsAre(Pair("ItemInRange", self)));
  EXPECT_EQ(item.playerinRange.get(), &a);

  moveTo(b, 0.3f);  // a second player within reach hears nothing while A holds the mark
  frames(3);
  EXPECT_THAT(fake(b).heard, IsEmpty());

  moveTo(a, 3);
  frames(3);
  EXPECT_THAT(fake(a).heard, ElementsAre(Pair("ItemInRange", self), Pair("ItemOutOfRange", self)));
  EXPECT_THAT(fake(b).heard, ElementsAre(Pair("ItemInRange", self)));  // the mark passes on
  EXPECT_EQ(item.playerinRange.get(), &b);

  engine.destroy(b);  // a marked player that is gone frees the mark
  moveTo(a, 0.2f);
  frames(2);
  EXPECT_EQ(fake(a).heard.size(), 3u);
  EXPECT_EQ(item.playerinRange.get(), &a);
}

TEST_F(LevelPickups, OnPickupHandsTheWeaponOverShowsTheEffectAndIsGone) {
  makeAudioPlayer({"grab"});
  registerMarker("Sparkle");
  GameObject& a = player("A", 0.5f);
  auto& item = pickup<WeaponPickup>("Bokken");
  item.transform().localPosition = {0, 0, 0.2f};
  item.weapon.weaponName = "Bokken";
  item.weapon.timesToUse = 3;
  item.SFX = "grab";
  item.pickupEffect = "Sparkle";
  GameObject& itemObject = item.gameObject();
  frames(1);
  TraceCapture trace;
  recorder.clear();

  itemObject.sendMessage("OnPickup", Arg(&a));  // as the player's side sends it
  itemObject.sendMessage("OnPickup", Arg(&a));  // a repeat reaches nothing: the item is gone
  EXPECT_TRUE(itemObject.isDestroyed());
  ASSERT_EQ(fake(a).equipped.size(), 1u);
  EXPECT_EQ(fake(a).equipped[0].weaponName, "Bokken");
  EXPECT_EQ(fake(a).equipped[0].timesToUse, 3);
  EXPECT_EQ(fake(a).equipped[0].damageObject.inflictor.get(), &a);
  ASSERT_EQ(objectsNamed("Sparkle").size(), 1u);
  EXPECT_EQ(objectsNamed("Sparkle")[0]->transform().position(), (Vec3{0, 0, 0.2f}));
  frames(1);
  EXPECT_EQ(recorder.count(AudioEventKind::OneShot, "grab"), 1u);
  const auto lines = trace.lines("combat");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["event"], "pickup");
  EXPECT_EQ(lines[0]["unit"], "A");
  EXPECT_EQ(lines[0]["by"], "Bokken");
}

TEST_F(LevelPickups, AWeaponWithOneUseLeftIsHandedOverSoundingLikeBreaking) {
  struct Case {
    DEGENERATETYPE type;
    int uses;
    const char* hitSFX;
  };
  GameObject& a = player("A", 5);
  for (Case c : {Case{DEGENERATETYPE::DEGENERATEONUSE, 1, "snap"}, Case{DEGENERATETYPE::DEGENERATEONHIT, 1, "snap"},
                 Case{DEGENERATETYPE::DEGENERATEONUSE, 2, "thud"}}) {
    SCOPED_TRACE(c.uses);
    auto& item = pickup<WeaponPickup>("Weapon");
    item.weapon.degenerateType = c.type;
    item.weapon.timesToUse = c.uses;
    item.weapon.damageObject.hitSFX = "thud";
    item.weapon.breakSound = "snap";
    item.GiveWeaponToPlayer(a);
    ASSERT_FALSE(fake(a).equipped.empty());
    EXPECT_EQ(fake(a).equipped.back().damageObject.hitSFX, c.hitSFX);
  }
}

TEST_F(LevelPickups, APlayerWithoutAWeaponHolderGetsNothingAndTheItemIsStillTaken) {
  GameObject& bare = engine.createObject("Bystander");
  auto& item = pickup<WeaponPickup>("Bokken");
  item.gameObject().sendMessage("OnPickup", Arg(std::string("not an object")));
  EXPECT_FALSE(item.destroyed());
  item.gameObject().sendMessage("OnPickup", Arg(&bare));
  EXPECT_TRUE(item.destroyed());
}

TEST_F(LevelPickups, HealthPickupHealsEveryPlayerInReachThatFrameThenShowsItsEffectOnceAndIsGone) {
  makeAudioPlayer({"heal"});
  registerMarker("Sparkle");
  GameObject& a = player("A", 4);
  GameObject& b = player("B", -4);
  GameObject& far = player("Far", 8);
  auto& gourd = pickup<HealthPickup>("Gourd");
  gourd.RestoreHP = 5;
  gourd.pickupSFX = "heal";
  gourd.pickupEffect = "Sparkle";
  Handle<GameObject> gourdObject = &gourd.gameObject();
  frames(3);
  EXPECT_TRUE(gourdObject);

  TraceCapture trace;
  moveTo(a, 0.6f);
  moveTo(b, -0.9f);
  frames(1);
  EXPECT_EQ(a.getComponent<HealthSystem>()->CurrentHp, 15);
  EXPECT_EQ(b.getComponent<HealthSystem>()->CurrentHp, 15);
  EXPECT_EQ(far.getComponent<HealthSystem>()->CurrentHp, 10);
  EXPECT_FALSE(gourdObject);
  EXPECT_EQ(objectsNamed("Sparkle").size(), 1u);
  EXPECT_EQ(objectsNamed("heal").size(), 1u);
  const auto lines = trace.lines("combat");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["unit"], "A");
  EXPECT_EQ(lines[1]["unit"], "B");
  for (const auto& line : lines) {
    EXPECT_EQ(line["event"], "pickup");
    EXPECT_EQ(line["by"], "Gourd");
  }

  frames(2);
  EXPECT_EQ(a.getComponent<HealthSystem>()->CurrentHp, 15);  // taken once
}

TEST_F(LevelPickups, HealthPickupOnAPlayerWithoutHealthLogsItAndIsStillTaken) {
  LogCapture logs;
  player("Dummy", 0.2f, false);
  auto& gourd = pickup<HealthPickup>("Gourd");
  Handle<GameObject> gourdObject = &gourd.gameObject();
  frames(1);
  EXPECT_TRUE(logs.has(LogLevel::Debug, "no health system found on GameObject 'Dummy'."));
  EXPECT_FALSE(gourdObject);
}

}  // namespace
}  // namespace qv::test
