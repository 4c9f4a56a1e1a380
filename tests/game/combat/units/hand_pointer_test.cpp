// The pulsing hand pointer.
#include "game/combat/units/hand_pointer.h"

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace qv::test {
namespace {

class UnitsHandPointer : public EngineTest {
 protected:
  UnitsHandPointer() {
    engine.build([&]() -> GameObject& {
      GameObject& root = engine.createObject("HandPointer");
      sprite = &engine.createObject("Hand", &root.transform()).addComponent<Image>();
      pointer = &root.addComponent<HandPointer>();
      pointer->sprite = sprite;
      pointer->delayBeforeStart = 0;
      // Not symmetric, so that a sample at the wrong end of a frame shows.
      pointer->alphaCurve = AnimationCurve::linear(0, 0.2f, 1, 1);
      return root;
    });
  }

  Image* sprite = nullptr;
  HandPointer* pointer = nullptr;
};

TEST_F(UnitsHandPointer, EachFrameShowsTheCurveAtThePointThePulseHasReached) {
  EXPECT_FALSE(sprite->enabled());
  pointer->ActivateHandPointer();
  frames(1);  // the pulse begins: t = 1, nothing shown yet
  EXPECT_FLOAT_EQ(pointer->t, 1);
  EXPECT_FALSE(sprite->enabled());

  // A pulse of 1 / 0.8 s at 60 frames a second. Each frame first takes its time off, then
  // colours the sprite for where the pulse now is; the frame that ends the pulse shows the
  // curve's end and starts the next one at once.
  int shown = 0;
  for (; shown < 90; ++shown) {
    frames(1);
    ASSERT_TRUE(sprite->enabled());
    if (pointer->t == 1) break;
    EXPECT_FLOAT_EQ(sprite->color.a, pointer->alphaCurve(1 - pointer->t)) << "frame " << shown;
  }
  EXPECT_NEAR(shown, 75, 1);
  EXPECT_FLOAT_EQ(sprite->color.a, 1);
}

}  // namespace
}  // namespace qv::test
