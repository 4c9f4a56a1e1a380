#include "content/templates/combat_templates.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/scenes/showcase_fighter.h"
#include "content/templates/arena_props.h"
#include "content/templates/battle_hud.h"
#include "content/templates/combat_audio.h"
#include "content/templates/content_folder.h"
#include "content/templates/enemy_fighter.h"
#include "content/templates/fighter_body.h"
#include "content/templates/fighter_data.h"
#include "content/templates/pause_overlay.h"
#include "content/templates/training_lab_panel.h"
#include "content/templates/result_popup.h"
#include "content/templates/roster_templates.h"
#include "content/templates/stand_in_attacks.h"
#include "content/templates/touch_screen_controls.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/fighter_moves.h"
#include "game/combat/units/health_system.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/player_movement.h"
#include "game/combat/units/unit_animator.h"
#include "game/combat/units/unit_state.h"
#include "platform/animation.h"
#include "platform/render.h"

namespace qv::content {
namespace {

/// The player's movement and combat on its root: ground and walls on "Environment", a held
/// weapon in the right hand.
void addPlayerLogic(GameObject& root, const BuiltRig& rig) {
  auto& movement = root.addComponent<PlayerMovement>();
  movement.CollisionLayer = Layers::bit(Layers::Environment);
  auto& combat = root.addComponent<PlayerCombat>();
  combat.weaponBone = rig.bone("HandR");
  giveStandInAttacks(combat);
}

/// The build's own moves from its data file, over the stand-in attacks. A build of the other
/// side (tests build every build on both) keeps the stand-ins.
void applyOwnMoves(Engine& engine, GameObject& root, std::string_view buildName, bool player) {
  const FighterMoves* moves = fighterMovesFor(engine, contentFolder(), buildName);
  auto* health = root.getComponent<HealthSystem>();
  if (!moves || !health) return;
  if (player && moves->fighter) {
    auto* combat = root.getComponent<PlayerCombat>();
    auto* movement = root.getComponent<PlayerMovement>();
    if (combat && movement) applyPlayerMoves(*moves->fighter, *combat, *movement, *health);
  } else if (!player && moves->opponent) {
    if (auto* ai = root.getComponent<EnemyAI>()) {
      applyOpponentMoves(*moves->opponent, *ai, *health);
      ai->enemyName = moves->name;  // shown on its health bar
    }
  }
}

}  // namespace

GameObject* buildFighter(Engine& engine, FighterSide side, std::string_view buildName, FighterMovesSource moves) {
  auto content = FighterAnimation::load(engine, contentFolder());
  if (!content) return nullptr;
  const bool player = side == FighterSide::Player;
  return &engine.build([&]() -> GameObject& {
    GameObject& root = engine.createObject(player ? "Player" : "Enemy");
    root.setTag(player ? "Player" : "Enemy");
    if (player) root.addComponent<UnitState>();
    root.addComponent<HealthSystem>();
    addFighterBody(root);
    // The opponent starts facing Left (+1): it looks along world -z, towards the player.
    if (!player) root.transform().localRotation = Quat::axisAngle(Vec3::up(), 180);

    GameObject& model = engine.createObject("Model", &root.transform());
    BuiltRig rig;
    setUpFighterModel(model, *content, buildName, &rig);
    dressFighter(rig, fighterLook(buildName));
    if (player) addPlayerLogic(root, rig);
    auto& bridge = model.addComponent<UnitAnimator>();
    bridge.HitEffect = "HitEffect";
    bridge.DefendEffect = "BlockEffect";
    bridge.DustEffectLand = "DustEffect";
    bridge.DustEffectJump = "DustEffect";
    if (!player) addEnemyAI(root, bridge);
    if (moves == FighterMovesSource::OwnData) applyOwnMoves(engine, root, buildName, player);

    root.setLayerRecursively(player ? Layers::Player : Layers::Enemy);
    return root;
  });
}

void registerCombatTemplates(Engine& engine) {
  registerEffectTemplates(engine);
  registerArenaProps(engine);
  registerCombatAudio(engine);
  registerPauseOverlay(engine);
  registerTrainingLabPanel(engine);
  engine.registerTemplate(std::string(kPlayerFighterTemplate), [](Engine& e) -> GameObject& {
    if (GameObject* f = buildFighter(e, FighterSide::Player, "Kai")) return *f;
    return e.createObject("Player");  // no animation content: an empty stand-in, already logged
  });
  engine.registerTemplate(std::string(kEnemyFighterTemplate), [](Engine& e) -> GameObject& {
    if (GameObject* f = buildFighter(e, FighterSide::Enemy, "Ronin")) return *f;
    return e.createObject("Enemy");
  });
  engine.registerTemplate(std::string(kTouchScreenControlsTemplate),
                          [](Engine& e) -> GameObject& { return buildTouchScreenControls(e); });
  registerRosterTemplates(engine);
  registerResultPopup(engine);
  registerBattleHUD(engine);
}

}  // namespace qv::content
