// The animation step of a fight: two fighters on the shared 17-bone rig, driven the way the
// combat code drives them (parameters every frame, a new attack or reaction now and then). The
// whole frame budget with physics is 50 µs; this step should be a small part of it.
#include <benchmark/benchmark.h>

#include "platform/animation.h"

namespace {

using namespace qv;

/// Takes the clips' events as the unit animator would, and does nothing with them.
struct EventSink : Component {
  EventSink() {
    for (const char* name : {"Check4Hit", "Ready", "PlaySFX", "CamShake"}) bindMethod(name, [] {});
  }
};

struct Fight {
  Engine engine;
  std::shared_ptr<const FighterAnimation> content = FighterAnimation::load(engine, QOVLAN_CONTENT_DIR);
  Animator* fighters[2] = {};
  int frame = 0;

  /// `shapes` extra objects hang under every bone, as the renderer's shapes do.
  explicit Fight(int shapes) {
    if (!content) return;
    const char* builds[2] = {"Kai", "Ronin"};
    for (int i = 0; i < 2; ++i) {
      GameObject& root = engine.createObject(builds[i]);
      GameObject& model = engine.createObject("Model", &root.transform());
      model.addComponent<EventSink>();
      BuiltRig rig;
      fighters[i] = &setUpFighterModel(model, *content, builds[i], &rig);
      for (Transform* bone : rig.transforms)
        for (int s = 0; s < shapes; ++s) engine.createObject("Shape", bone);
    }
    engine.tick();
  }

  /// One frame of parameters as the units set them, then the animation step alone.
  void step() {
    static const char* player[] = {"Punch1", "Punch2", "Punch3", "Kick1", "Kick2", "Hit1"};
    static const char* opponent[] = {"Hit1", "Hit2", "Defend", "Punch1", "Kick1", "Hit2"};
    ++frame;
    for (int i = 0; i < 2; ++i) {
      Animator& a = *fighters[i];
      a.setBool("isGrounded", true);
      a.setBool("Falling", false);
      a.setFloat("MovementSpeed", (frame / 90) % 2 ? 3.0f : 0.0f);
      if (i == 1) a.setTrigger("Idle");
      if (frame % 25 == i * 12) a.setTrigger(i == 0 ? player[(frame / 25) % 6] : opponent[(frame / 25) % 6]);
      a.transform().localPosition = Vec3::zero();  // the units take the root motion each frame
    }
    AnimationSystem::of(engine).animate(engine, 1.0 / 60.0);
  }
};

void BM_AnimateTwoFighters(benchmark::State& state) {
  Fight fight(static_cast<int>(state.range(0)));
  if (!fight.content) {
    state.SkipWithError("no fighter content");
    return;
  }
  for (auto _ : state) fight.step();
  state.counters["bones"] = static_cast<double>(fight.content->rig->bones.size() * 2);
}
BENCHMARK(BM_AnimateTwoFighters)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same two fighters in a whole headless frame (no physics system): the animation step plus
// the engine's own walk over the objects.
void BM_FrameWithTwoFighters(benchmark::State& state) {
  Fight fight(2);
  if (!fight.content) {
    state.SkipWithError("no fighter content");
    return;
  }
  for (auto _ : state) {
    fight.fighters[0]->setFloat("MovementSpeed", 3);
    fight.engine.tick();
  }
}
BENCHMARK(BM_FrameWithTwoFighters)->Unit(benchmark::kMicrosecond);

}  // namespace
