#include "content/scenes/showcase.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/scenes/arena.h"
#include "content/scenes/showcase_panel.h"
#include "content/scenes/showcase_fighter.h"
#include "content/templates/content_folder.h"
#include "platform/animation.h"
#include "platform/render.h"

namespace qv::content {
namespace {

// The loop of the fight on show, in game seconds: the player attacks for the first half, the
// opponent for the second.
constexpr double kLoop = 11.0;

class ShowcaseDirector;

/// Passes the impact frames of one fighter's model on to the director, and takes the clips'
/// other cues, which mean nothing on show.
class ImpactRelay : public Component {
 public:
  ImpactRelay(ShowcaseDirector& director, int fighter);
  std::string typeName() const override { return "ImpactRelay"; }
};

/// Runs the fight on show: each side's attacks at their moments of the loop, and at every
/// impact frame the other side's reaction and the effect.
class ShowcaseDirector : public Component {
 public:
  struct Side {
    Handle<Animator> animator;
    Handle<Transform> chest;
    Handle<Transform> head;
    Handle<Transform> hips;
    std::vector<std::pair<double, const char*>> attacks;  // loop time, trigger
    std::vector<const char*> reactions;                   // trigger per impact, in turn
    size_t nextReaction = 0;
  };
  Side sides[2];

  void impact(int attacker) {
    Side& target = sides[1 - attacker];
    if (!target.animator || target.reactions.empty()) return;
    const std::string reaction = target.reactions[target.nextReaction++ % target.reactions.size()];
    const bool blocked = reaction == "Defend";
    target.animator->setTrigger(reaction);
    Transform* at = (blocked ? target.head : target.chest).get();
    if (!at || !sides[attacker].hips || !target.hips) return;
    // Towards the attacker and a little in front, where the blow lands.
    Vec3 toward = (sides[attacker].hips->position() - target.hips->position()).normalized();
    engine().instantiate(blocked ? "BlockEffect" : "HitEffect", at->position() + toward * 0.18f + Vec3{0, 0.05f, 0.1f},
                         Quat{});
    if (reaction == "Hit2") {
      Vec3 feet = target.hips->position();
      engine().instantiate("DustEffect", {feet.x, 0.04f, feet.z}, Quat{});
    }
  }

  std::string typeName() const override { return "ShowcaseDirector"; }

 protected:
  void update() override {
    const double now = engine().time().time();
    const double before = now - engine().time().deltaTime();
    for (Side& side : sides)
      for (const auto& [time, trigger] : side.attacks) {
        // An attack starts in the frame whose game time passes its moment of the loop.
        const double due = std::floor((now - time) / kLoop) * kLoop + time;
        if (due > before && due <= now && side.animator) side.animator->setTrigger(trigger);
      }
  }
};

ImpactRelay::ImpactRelay(ShowcaseDirector& director, int fighter) {
  bindMethod("Check4Hit", [&director, fighter] { director.impact(fighter); });
  // The controller's exit times end the attacks here, the scene has no sound player, and its
  // camera holds still for the reference images.
  for (const char* ignored : {"Ready", "PlaySFX", "CamShake"}) bindMethod(ignored, [] {});
}

Transform* boneOf(GameObject& fighter, const char* name) {
  std::vector<Transform*> open{&fighter.transform()};
  while (!open.empty()) {
    Transform* t = open.back();
    open.pop_back();
    if (t->gameObject().name() == name) return t;
    for (Transform* c : t->children()) open.push_back(c);
  }
  return nullptr;
}

}  // namespace

void buildShowcase(Engine& engine) {
  buildArena(engine);
  auto content = FighterAnimation::load(engine, contentFolder());

  engine.build([&] {
    GameObject& cameraObject = engine.createObject("Main Camera");
    cameraObject.setTag("MainCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.fieldOfView = 36;
    camera.background = Color::hex(0xe06a4a);
    // The fighters sit in the left two thirds; the right third is for the widget panel.
    cameraObject.transform().localPosition = {-1.3f, 1.5f, 5.7f};
    cameraObject.transform().lookAt({-1.3f, 1.0f, 0});
    if (!content) return;

    // The rig's model faces world -x: the player on the left of the screen (world +x) faces the
    // opponent on the right; both turn a little towards the camera.
    GameObject* player = buildShowFighter(engine, *content, "Kai");
    GameObject* opponent = buildShowFighter(engine, *content, "Ronin");
    if (!player || !opponent) return;
    player->setTag("Player");
    player->transform().localPosition = {0.85f, 0, 0.2f};
    player->transform().localRotation = Quat::axisAngle(Vec3::up(), 28);
    opponent->transform().localPosition = {-0.85f, 0, 0.05f};
    opponent->transform().localRotation = Quat::axisAngle(Vec3::up(), 152);

    GameObject& directorObject = engine.createObject("Showcase");
    auto& director = directorObject.addComponent<ShowcaseDirector>();
    GameObject* fighters[2] = {player, opponent};
    for (int i = 0; i < 2; ++i) {
      GameObject& model = fighters[i]->transform().find("Model")->gameObject();
      model.addComponent<ImpactRelay>(director, i);
      auto& side = director.sides[i];
      side.animator = model.getComponent<Animator>();
      side.chest = boneOf(*fighters[i], "Chest");
      side.head = boneOf(*fighters[i], "Head");
      side.hips = boneOf(*fighters[i], "Hips");
    }
    director.sides[0].attacks = {{0.6, "Punch1"}, {1.05, "Punch2"}, {1.55, "Punch3"}, {2.9, "Kick1"}, {3.6, "Kick2"}};
    director.sides[0].reactions = {"Defend", "Hit1", "Hit2", "Defend", "Hit1"};
    director.sides[1].attacks = {{6.1, "Punch1"}, {6.55, "Punch2"}, {7.8, "Kick1"}, {8.5, "Kick2"}, {9.5, "Punch3"}};
    director.sides[1].reactions = {"Hit1", "Defend", "Hit2", "Defend", "Hit1"};
  });
  // Last: the effects seed their sparks from object ids, which the reference images depend on.
  buildShowcasePanel(engine);
}

void registerShowcase(Engine& engine) {
  registerEffectTemplates(engine);
  engine.registerScene("Showcase", buildShowcase);
}

}  // namespace qv::content
