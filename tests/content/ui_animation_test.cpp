// The shipped UI controllers, driven the way animated panels, result banners and the loading
// overlay drive them.
#include <gmock/gmock.h>

#include <map>

#include "platform/animation.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

using ::testing::ElementsAre;

// What a panel's state behaviour does: Init turns isShow on, and the end of each pass through
// Show or Hide is noted once, when the normalized time crosses 1.
class PanelMachine : public StateBehaviour {
 public:
  explicit PanelMachine(std::vector<std::string>& ends) : ends_(ends) {}
  void onStateEnter(Animator& a, const StateInfo& s) override {
    times_[s.fullPathHash] = 0;
    if (s.isName("Init")) a.setBool("isShow", true);
  }
  void onStateUpdate(Animator&, const StateInfo& s) override {
    if (times_[s.fullPathHash] < 1 && s.normalizedTime >= 1) ends_.push_back(s.name);
    times_[s.fullPathHash] = s.normalizedTime;
  }

 private:
  std::map<int, float> times_;
  std::vector<std::string>& ends_;
};

class AnimationContentTest : public EngineTest {
 protected:
  AnimationContentTest() { loadAnimationFolder(engine.resources(), std::string(QOVLAN_CONTENT_DIR) + "/animation"); }

  /// An inactive object with an animator playing the named controller.
  Animator& animated(const char* name, const char* controller) {
    GameObject& o = engine.createObject(name);
    o.setActive(false);
    auto& a = o.addComponent<Animator>();
    a.setController(std::string_view(controller));
    return a;
  }
};

TEST_F(AnimationContentTest, PanelShowsAndHidesFromItsBindScale) {
  Animator& a = animated("panel", "Panel");
  std::vector<std::string> ends;
  for (const char* s : {"Init", "Show", "Hide"}) a.addStateBehaviour(s, std::make_shared<PanelMachine>(ends));
  Transform& t = a.transform();
  t.localScale = {2, 2, 1};

  // Shown by activation: the panel hides itself at scale zero until the frame ends.
  a.gameObject().setActive(true);
  EXPECT_TRUE(a.isInitialized());
  Vec3 saved = t.localScale;
  t.localScale = Vec3::zero();
  frames(1);
  t.localScale = saved;
  EXPECT_EQ(a.currentState().name, "Show");
  EXPECT_LT(a.currentState().normalizedTime, 1.0f) << "the show is playing";
  frames(20);
  EXPECT_THAT(ends, ElementsAre("Show"));
  EXPECT_NEAR(t.localScale.x, 2.0f, 1e-4f) << "scaled from the panel's own size, not from zero";

  a.setBool("isShow", false);
  frames(20);
  EXPECT_EQ(a.currentState().name, "Hide");
  EXPECT_THAT(ends, ElementsAre("Show", "Hide"));
  EXPECT_NEAR(t.localScale.x, 0.0f, 1e-4f);
  frames(60);
  EXPECT_THAT(ends, ElementsAre("Show", "Hide")) << "once per pass through the state";
}

TEST_F(AnimationContentTest, ResultBannerPopsInAndSettles) {
  Animator& a = animated("winImg", "Banner");
  a.gameObject().setActive(true);
  a.play("result");
  frames(20);  // 0.33 s of 0.6: growing past its size
  EXPECT_GT(a.transform().localScale.x, 1.0f);
  frames(30);
  EXPECT_NEAR(a.transform().localScale.x, 1.0f, 1e-4f);
  EXPECT_LT(std::abs(a.transform().localRotation.z), 1e-4f);
}

TEST_F(AnimationContentTest, LoadingOverlayTurnsItsSpinner) {
  Animator& a = animated("loading", "Loading");
  GameObject& spinner = engine.createObject("Spinner", &a.transform());
  a.gameObject().setActive(true);
  a.play("loadingAni");
  frames(15);  // a quarter turn
  Vec3 pointer = spinner.transform().localRotation * Vec3::up();
  EXPECT_NEAR(pointer.x, 1.0f, 0.05f) << "turning clockwise from the top";
  frames(45);
  pointer = spinner.transform().localRotation * Vec3::up();
  EXPECT_NEAR(pointer.y, 1.0f, 0.01f) << "a full turn each second";
}

}  // namespace
}  // namespace qv::test
