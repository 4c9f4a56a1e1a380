/*
 * Shows what happens inside a training battle (attack phases in frames, hit volumes, colliders,
 * damage, recent inputs) and drives the opponent as a practice dummy. start() decides once whether
 * the lab is active, then looks up its objects and subscribes to the combat and input events. The
 * callbacks mark a fighter, queue a box or store a press between frames; lateUpdate() consumes
 * that, feeds the two frame meters and draws last. Index 0 is the player and index 1 the opponent
 * in the per-fighter arrays. The display toggles flip a flag and call refreshPanel(), which
 * applies it to the panel and strips.
 */
#include "game/battle/training_lab.h"

#include <algorithm>
#include <cmath>

#include "game/battle/global_player_data.h"
#include "game/combat/enemy/enemy_ai.h"
#include "game/combat/units/combat_trace.h"
#include "game/combat/units/hit_volume_probe.h"
#include "game/combat/units/input_manager.h"
#include "game/combat/units/player_combat.h"
#include "game/combat/units/unit_links.h"
#include "platform/input.h"
#include "platform/kvstore.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/settings.h"
#include "platform/trace.h"

using qv::GameObject;

namespace {

// Names of the template's objects (content/templates/training_lab_panel.h).
constexpr const char* kPanel = "LabPanel";
constexpr const char* kOverlays = "LabOverlays";
constexpr const char* kFrameMeter = "FrameMeter";
constexpr const char* kInputDisplay = "InputDisplay";
constexpr const char* kLabButton = "Lab";  // on the pause overlay

constexpr int kHitVolumeFrames = 6;  // a check shows for a few frames, so that the eye sees it
constexpr double kNumberSeconds = 0.9;
constexpr size_t kInputRows = 8;
constexpr float kCell = 6;  // canvas units per frame of the meter
constexpr float kMeterWidth = 460;

const qv::Color kWindup = qv::Color::hex(0x3fbf6f);
const qv::Color kActive = qv::Color::hex(0xe0482b);
const qv::Color kRecovery = qv::Color::hex(0x3d7be0);

// Depth-first search below root, which is not itself tested: a child's whole subtree is searched
// before its next sibling, so with duplicate names the first in that order wins. Null when nothing
// matches.
qv::GameObject* byName(qv::GameObject& root, std::string_view name) {
  for (qv::Transform* child : root.transform().children()) {
    if (child->gameObject().name() == name) return &child->gameObject();
    if (qv::GameObject* deeper = byName(child->gameObject(), name)) return deeper;
  }
  return nullptr;
}

/// Grows the panel of the pause overlay by the row from HOME down to the lab's button, its
/// content moved up by half of it, so that the button sits inside it as HOME does.
void makeRoomFor(qv::GameObject& labButton) {
  qv::Transform* panel = labButton.transform().parent();
  qv::GameObject* home = panel ? byName(panel->gameObject(), "Home") : nullptr;
  auto* panelRect = panel ? panel->gameObject().getComponent<qv::RectTransform>() : nullptr;
  auto* homeRect = home ? home->getComponent<qv::RectTransform>() : nullptr;
  auto* labRect = labButton.getComponent<qv::RectTransform>();
  if (!panelRect || !homeRect || !labRect) return;
  // With HOME at y -40 and the lab's button at -110 the row is 70: the panel becomes 70 taller and
  // each child moves up 35. A button level with HOME or above it needs no room.
  const float row = homeRect->anchoredPosition.y - labRect->anchoredPosition.y;
  if (row <= 0) return;
  panelRect->sizeDelta.y += row;
  for (qv::Transform* child : panel->children())
    if (auto* rect = child->gameObject().getComponent<qv::RectTransform>()) rect->anchoredPosition.y += row / 2;
}

qv::Text* labelOf(qv::GameObject& o) {
  qv::GameObject* label = byName(o, "Label");
  return label ? label->getComponent<qv::Text>() : nullptr;
}

// A unit with neither link counts as IDLE, so the meters and the dummy treat it as doing nothing.
UNITSTATE stateOf(const qv::GameObject& unit) {
  if (const auto* p = unit.getComponent<PlayerUnitLink>()) return p->linkPlayerCurrentState();
  if (const auto* e = unit.getComponent<EnemyUnitLink>()) return e->linkEnemyState();
  return UNITSTATE::IDLE;
}

double attackStartOf(const qv::GameObject& unit) {
  if (const auto* p = unit.getComponent<PlayerCombat>()) return p->lastAttackTime;
  if (const auto* e = unit.getComponent<EnemyActions>()) return e->lastAttackTime;
  return 0;
}

std::string arrowOf(qv::Vec2 d) {
  // Each axis becomes -1, 0 or 1 with a dead zone of 0.3, then indexes the table shifted by one;
  // the first row is down. (0.5, -0.1) gives x 1 and y 0, so arrows[1][2], the right arrow.
  const int x = d.x > 0.3f ? 1 : d.x < -0.3f ? -1 : 0;
  const int y = d.y > 0.3f ? 1 : d.y < -0.3f ? -1 : 0;
  static const char* arrows[3][3] = {{"↙", "↓", "↘"}, {"←", "·", "→"}, {"↖", "↑", "↗"}};
  return arrows[y + 1][x + 1];
}

const char* actionLetter(INPUTACTION a) {
  switch (a) {
    case INPUTACTION::PUNCH: return "P";
    case INPUTACTION::KICK: return "K";
    case INPUTACTION::JUMP: return "J";
    default: return "";
  }
}

}  // namespace

const char* TrainingLab::dummyName(Dummy d) {
  switch (d) {
    case Dummy::Ai: return "AI";
    case Dummy::StandStill: return "STAND STILL";
    case Dummy::BlockAll: return "BLOCK ALL";
    case Dummy::BlockRandom: return "BLOCK AT RANDOM";
    case Dummy::Repeat: return "REPEAT";
    default: return "AI";
  }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void TrainingLab::start() {
  // Read once: a later change of the training flag does not switch this lab on or off.
  active_ = Wux::GlobalPlayerData::isTraining;
  GameObject* pause = nullptr;
  // The loop has no break, so if several objects carry this name the last one is used.
  for (GameObject* o : engine().objects())
    if (o->name() == "PauseOverlay") pause = o;
  if (pause)
    if (GameObject* b = byName(*pause, kLabButton)) {
      b->setActive(active_);
      // makeRoomFor adds to the panel's present size, so a second call on the same overlay would
      // enlarge it again.
      if (active_) makeRoomFor(*b);
      labButton_ = b->getComponent<qv::Button>();
    }
  if (!active_) {
    // Outside training the lab never shows.
    gameObject().setActive(false);
    return;
  }
  const std::string setting = qv::Settings::global().get(kOpenSetting, "");
  // The setting wins over the stored choice: while it is "true" the lab opens at each start, even
  // if the player closed it last time.
  open_ = setting == "true" || qv::prefs().getInt(kOpenKey, 0) == 1;
  // wire() fills the handles that refreshPanel() switches and labels, and it needs labButton_ from
  // above, so this order matters.
  wire();
  findFighters();
  refreshPanel();
}

void TrainingLab::onDestroy() {
  // These events outlive the component and their listeners capture this; left registered, the next
  // event would call into a destroyed object.
  HitVolumeProbe::onCheck.remove(probeId_);
  combatEvents.remove(combatId_);
  InputManager::onInputEvent.remove(moveId_);
  InputManager::onCombatInputEvent.remove(actionId_);
}

void TrainingLab::wire() {
  GameObject& root = gameObject();
  panel_ = byName(root, kPanel);
  overlays_ = byName(root, kOverlays);
  meterStrip_ = byName(root, kFrameMeter);
  inputStrip_ = byName(root, kInputDisplay);
  // Connects a button found by name. A name missing from the template, or an object without a
  // Button, is passed over silently, so a renamed object simply stops responding.
  auto onClick = [&](std::string_view name, std::function<void()> fn) {
    if (GameObject* o = byName(root, name))
      if (auto* b = o->getComponent<qv::Button>()) b->onClick.add([fn = std::move(fn)] { fn(); });
  };
  onClick("HitVolumes", [this] { showHitVolumes = !showHitVolumes; refreshPanel(); });
  onClick("Colliders", [this] { showColliders = !showColliders; refreshPanel(); });
  onClick("DamageNumbers", [this] { showDamage = !showDamage; refreshPanel(); });
  onClick("Meter", [this] { showMeter = !showMeter; refreshPanel(); });
  onClick("Inputs", [this] { showInputs = !showInputs; refreshPanel(); });
  // Steps to the next mode and wraps round. Dummy::Count serves as the number of modes, so it has
  // to stay behind the real ones.
  onClick("Dummy", [this] { setDummy(static_cast<Dummy>((static_cast<int>(dummy_) + 1) % static_cast<int>(Dummy::Count))); });
  onClick("RecordDummy", [this] { toggleRecording(); });
  onClick("ResetPositions", [this] { resetPositions(); });
  onClick("CloseLab", [this] { setOpen(false); });
  if (qv::Button* b = labButton_.get()) b->onClick.add([this] { setOpen(!open_); });

  // The flag waits in the fighter until lateUpdate() hands it to the meter, so several checks in
  // one frame count as one. The box is queued even while the lab is closed; drawOverlays() ages it
  // out either way.
  probeId_ = HitVolumeProbe::onCheck.add([this](const HitVolumeCheck& c) {
    for (Fighter& f : fighters_)
      if (f.object.get() == c.unit) f.checked = true;
    boxes_.push_back({c.centre, c.half, kHitVolumeFrames, true});
  });
  // A blocked attack still reports struck() to the attacker's meter. The floating number needs
  // more: a Hit with a damage value, the damage display on and the lab open.
  combatId_ = combatEvents.add([this](const CombatRecord& r) {
    if (r.event != CombatEvent::Hit && r.event != CombatEvent::Block) return;
    for (size_t i = 0; i < 2; ++i)
      if (r.by && fighters_[i].object.get() == r.by) meters_[i].struck();
    if (r.event != CombatEvent::Hit || !r.damage || !showDamage || !open_ || !overlays_) return;
    GameObject& o = engine().createObject("Damage", &overlays_->transform());
    o.setLayer(qv::Layers::UI);
    o.addComponent<qv::RectTransform>().place({0, 0}, {120, 48});
    auto& t = o.addComponent<qv::Text>();
    t.text = std::to_string(*r.damage);
    t.fontSize = 34;
    t.bold = true;
    t.color = qv::Color::hex(0xffd23f);
    t.outlineColor = qv::Color(0.2f, 0.05f, 0.05f, 0.95f);
    t.outlineWidth = 3;
    t.raycastTarget = false;
    // The position is copied here, two units above the unit that was hit, so the number stays
    // where the hit happened even if the unit moves away.
    numbers_.push_back({&o, r.unit->transform().position() + qv::Vec3::up() * 2.0f, engine().time().time()});
  });
  // Despite the name, trackInputs() does not clear this: the last reported direction stays on
  // display until another event replaces it.
  moveId_ = InputManager::onInputEvent.add([this](qv::Vec2 d) { dirThisFrame_ = d; });
  actionId_ = InputManager::onCombatInputEvent.add([this](INPUTACTION a) {
    // Only the actions that actionLetter() has a letter for are kept; another one would add an
    // empty entry to the token. Defending is read from defendKeyDown instead.
    if (a == INPUTACTION::PUNCH || a == INPUTACTION::KICK || a == INPUTACTION::JUMP) pressedThisFrame_.push_back(a);
  });
}

// Called from start() and again each frame, because a fighter may appear later. A fighter already
// held is skipped, which keeps its spawn at the place where it was first seen; overwriting it
// would make resetPositions() do nothing useful.
void TrainingLab::findFighters() {
  for (size_t i = 0; i < 2; ++i) {
    if (fighters_[i].object) continue;
    GameObject* g = engine().findWithTag(i == 0 ? "Player" : "Enemy");
    if (!g) continue;
    fighters_[i].object = g;
    fighters_[i].spawn = g->transform().position();
    fighters_[i].spawnRotation = g->transform().rotation();
  }
}

// ---------------------------------------------------------------------------------------------
// Controls

void TrainingLab::setOpen(bool open) {
  open_ = open;
  qv::prefs().setInt(kOpenKey, open ? 1 : 0);
  refreshPanel();
}

void TrainingLab::setDummy(Dummy d) {
  // runDummy() writes defendChance every frame for the other modes but returns early for Ai, so
  // without this reset a 100 or 50 would stay behind.
  if (dummy_ == Dummy::BlockAll || dummy_ == Dummy::BlockRandom) {
    // Back to the opponent's own chance.
    if (GameObject* g = fighters_[1].object.get())
      if (auto* ai = g->getComponent<EnemyAI>()) ai->defendChance = 0;
  }
  dummy_ = d;
  // A replay begins at its first frame each time a mode is chosen.
  repeatFrame_ = 0;
  refreshPanel();
}

// Starting discards the previous recording and notes the current frame; presses are stored
// relative to it, so a start at frame 1200 and a press at 1245 store 45. Stopping switches the
// dummy to Repeat, unless nothing was pressed, in which case its mode stays as it was.
void TrainingLab::toggleRecording() {
  recording_ = !recording_;
  if (recording_) {
    recorded_.clear();
    recordStart_ = static_cast<int>(engine().time().frameCount());
  } else if (!recorded_.empty()) {
    setDummy(Dummy::Repeat);
  }
  refreshPanel();
}

void TrainingLab::resetPositions() {
  for (Fighter& f : fighters_) {
    GameObject* g = f.object.get();
    if (!g) continue;
    g->transform().setPosition(f.spawn);
    g->transform().setRotation(f.spawnRotation);
    // Without this a fighter moved in mid-jump or knockback would carry its old speed away from
    // the spawn point.
    if (auto* rb = g->getComponent<qv::Rigidbody>()) rb->setVelocity(qv::Vec3::zero());
  }
}

// ---------------------------------------------------------------------------------------------
// Every frame

void TrainingLab::update() {
  if (!active_) return;
  findFighters();
  const qv::Input& input = qv::Input::of(engine());
  // Both keys work while the panel is closed too, which is how L can open it.
  if (input.keyDown(qv::Key::L)) setOpen(!open_);
  if (input.keyDown(qv::Key::R)) resetPositions();
}

void TrainingLab::runDummy() {
  GameObject* g = fighters_[1].object.get();
  EnemyAI* ai = g ? g->getComponent<EnemyAI>() : nullptr;
  if (!ai || dummy_ == Dummy::Ai) return;
  // The fight switches the AI on when it starts; a dummy keeps it off.
  ai->enableAI = false;
  // Rewritten each frame as a percentage: 100 for BLOCK ALL, 50 for BLOCK AT RANDOM, 0 for
  // standing still and repeating.
  ai->defendChance = dummy_ == Dummy::BlockAll ? 100.0f : dummy_ == Dummy::BlockRandom ? 50.0f : 0.0f;
  if (dummy_ != Dummy::Repeat || recorded_.empty() || recording_) return;
  // Presses are appended in time order, so the last one has the highest frame. A last press at 45
  // gives a loop of 75, running through frames 0 to 74; the added 30 also keeps the modulo below
  // from dividing by zero.
  const int loop = recorded_.back().frame + 30;
  for (const RecordedPress& p : recorded_)
    if (p.frame == repeatFrame_ && p.action != INPUTACTION::JUMP) {
      // Punches and kicks both replay as the opponent's own ATTACK(), and jumps are left out. A
      // press that falls while the opponent is busy is dropped, not postponed, so the rest of the
      // recording keeps its timing.
      const UNITSTATE s = stateOf(*g);
      if (s == UNITSTATE::IDLE || s == UNITSTATE::WALK) ai->ATTACK();
    }
  repeatFrame_ = (repeatFrame_ + 1) % loop;
}

// Builds one token per frame from direction, defence and presses, and merges equal neighbours into
// a run. Holding right for 12 frames gives one row of 12; a punch then starts a new row with its
// own token and a count of 1. The newest row is at the front.
void TrainingLab::trackInputs() {
  std::string token = arrowOf(dirThisFrame_);
  if (InputManager::defendKeyDown) token += " D";
  for (INPUTACTION a : pressedThisFrame_) {
    token += std::string(" ") + actionLetter(a);
    if (recording_) recorded_.push_back({static_cast<int>(engine().time().frameCount()) - recordStart_, a});
  }
  // Must be emptied each frame, or one press would be shown and recorded again on every later
  // frame.
  pressedThisFrame_.clear();
  if (!inputs_.empty() && inputs_.front().token == token)
    ++inputs_.front().frames;
  else
    inputs_.push_front({token, 1});
  while (inputs_.size() > kInputRows) inputs_.pop_back();
}

void TrainingLab::lateUpdate() {
  if (!active_) return;
  // Runs in the late update, so the AI switch set here is the last word after the update() calls
  // of this frame.
  runDummy();
  trackInputs();
  // The meters: both sides' frames first, then each side's view of the other.
  const std::int64_t frame = engine().time().frameCount();
  for (size_t i = 0; i < 2; ++i) {
    GameObject* g = fighters_[i].object.get();
    if (!g) continue;
    meters_[i].frame(frame, stateOf(*g), fighters_[i].checked, attackStartOf(*g));
    // Consumed: a hit volume check counts for one meter frame only.
    fighters_[i].checked = false;
  }
  for (size_t i = 0; i < 2; ++i) {
    GameObject* other = fighters_[1 - i].object.get();
    if (other) meters_[i].otherFree(frame, FrameMeterSide::free(stateOf(*other)));
    const auto& last = meters_[i].last();
    // One line per attack, once it is over and its advantage (if any) is known.
    if (last && last->finished && !traced_[i] && (last->advantage || !FrameMeterSide::attacking(stateOf(*fighters_[i].object)))) {
      // The attack is over but has no advantage yet. While the other fighter is still busy the
      // value may come, so the trace line is held back; once that fighter is free or gone, the
      // line is written without the field.
      const bool waitForAdvantage = !last->advantage && other && !FrameMeterSide::free(stateOf(*other));
      if (!waitForAdvantage) {
        // The finished attack stays in last() on later frames, so this flag keeps it from being
        // written again.
        traced_[i] = true;
        qv::TraceFields fields{{"event", std::string("attack")},
                               {"side", std::string(i == 0 ? "player" : "opponent")},
                               {"windup", static_cast<std::int64_t>(last->windup)},
                               {"active", static_cast<std::int64_t>(last->active)},
                               {"recovery", static_cast<std::int64_t>(last->recovery)}};
        if (last->advantage) fields.emplace_back("advantage", static_cast<std::int64_t>(*last->advantage));
        qv::trace::emit("lab", fields);
      }
    }
    // A new attack is under way: allow its line to be written when it ends.
    if (last && !last->finished) traced_[i] = false;
  }
  drawOverlays();
  drawMeter();
  drawInputs();
}

// ---------------------------------------------------------------------------------------------
// Drawing

void TrainingLab::refreshPanel() {
  if (GameObject* p = panel_.get()) p->setActive(open_);
  if (GameObject* o = overlays_.get()) o->setActive(open_);
  if (GameObject* m = meterStrip_.get()) m->setActive(open_ && showMeter);
  if (GameObject* i = inputStrip_.get()) i->setActive(open_ && showInputs);
  // Handled before the early return below, since this button sits on the pause overlay and not in
  // the lab's panel.
  if (qv::Button* b = labButton_.get())
    if (qv::Text* t = labelOf(b->gameObject())) t->text = open_ ? "LAB: ON" : "LAB: OFF";
  GameObject* panel = panel_.get();
  if (!panel) return;
  auto label = [&](std::string_view name, const std::string& text) {
    if (GameObject* o = byName(*panel, name))
      if (qv::Text* t = labelOf(*o)) t->text = text;
  };
  auto onOff = [](bool b) { return std::string(b ? "ON" : "OFF"); };
  label("HitVolumes", "HIT VOLUMES: " + onOff(showHitVolumes));
  label("Colliders", "COLLIDERS: " + onOff(showColliders));
  label("DamageNumbers", "DAMAGE: " + onOff(showDamage));
  label("Meter", "FRAME METER: " + onOff(showMeter));
  label("Inputs", "INPUTS: " + onOff(showInputs));
  label("Dummy", std::string("DUMMY: ") + dummyName(dummy_));
  label("RecordDummy", recording_ ? "STOP RECORDING" : "RECORD FOR DUMMY");
  label("ResetPositions", "RESET POSITIONS (R)");
  label("CloseLab", "CLOSE LAB (L)");
}

// Returns cell i, creating cells up to that index the first time and reusing them afterwards. The
// parent matters only at creation, so a pool has to be used with one parent. Null means that the
// cell was destroyed; callers skip it, and they hide the cells past the last one used.
qv::GameObject* TrainingLab::pooled(std::vector<qv::Handle<qv::GameObject>>& pool, size_t i, qv::Transform& parent) {
  while (pool.size() <= i) {
    GameObject& o = engine().createObject("Cell", &parent);
    o.setLayer(qv::Layers::UI);
    o.addComponent<qv::RectTransform>().place({0, 0}, {1, 1});
    o.addComponent<qv::Image>().raycastTarget = false;
    pool.emplace_back(o);
  }
  GameObject* o = pool[i].get();
  if (o) o->setActive(true);
  return o;
}

qv::Rect TrainingLab::screenRect(qv::Vec3 centre, qv::Vec3 half) const {
  // The box's eight corners on the screen, in canvas units from the bottom-left.
  const qv::Camera* camera = qv::Camera::main(engine());
  const float scale = gameObject().getComponent<qv::Canvas>() ? gameObject().getComponent<qv::Canvas>()->scaleFactor() : 1;
  qv::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
  if (!camera || scale <= 0) return {};
  for (int c = 0; c < 8; ++c) {
    // The three bits of c choose the sign per axis: c = 5 is binary 101, so +x, -y, +z.
    const qv::Vec3 corner = centre + qv::Vec3{(c & 1) ? half.x : -half.x, (c & 2) ? half.y : -half.y,
                                              (c & 4) ? half.z : -half.z};
    const qv::Vec3 s = camera->worldToScreenPoint(corner);
    // A corner at or behind the camera has no usable projection, so the whole box is given up; the
    // empty rectangle makes draw() skip it.
    if (s.z <= 0) return {};
    lo = {std::min(lo.x, s.x / scale), std::min(lo.y, s.y / scale)};
    hi = {std::max(hi.x, s.x / scale), std::max(hi.y, s.y / scale)};
  }
  return qv::Rect::fromMinMax(lo, hi);
}

void TrainingLab::drawOverlays() {
  GameObject* layer = overlays_.get();
  // Counts down before testing, so a box that starts at 6 is drawn with 5, 4, 3, 2, 1 and 0 left,
  // six frames in all. This runs with the lab closed too, which keeps the list from growing.
  std::erase_if(boxes_, [](Box& b) { return --b.framesLeft < 0; });
  size_t used = 0;
  if (layer && open_) {
    auto draw = [&](qv::Rect r, qv::Color fill) {
      // Tested before used++ so that an invisible box takes no cell from the pool.
      if (r.width <= 0 || r.height <= 0) return;
      GameObject* o = pooled(boxPool_, used++, layer->transform());
      if (!o) return;
      auto* rt = o->getComponent<qv::RectTransform>();
      rt->place({0, 0}, {r.width, r.height}, {r.x, r.y});
      o->getComponent<qv::Image>()->color = fill;
    };
    if (showColliders)
      for (const Fighter& f : fighters_)
        if (GameObject* g = f.object.get())
          for (qv::Collider* c : g->getComponentsInChildren<qv::Collider>()) {
            // Triggers are left out: the display shows only what physically blocks.
            if (c->isTrigger) continue;
            const qv::Bounds b = c->bounds();
            draw(screenRect(b.center, b.extents), qv::Color(0.25f, 0.85f, 0.45f, 0.28f));
          }
    if (showHitVolumes)
      for (const Box& b : boxes_) draw(screenRect(b.centre, b.half), qv::Color(1.0f, 0.2f, 0.15f, 0.45f));
  }
  // Cells left over from a fuller frame would otherwise stay on screen. With the lab closed used
  // is 0, so all of them are hidden.
  for (size_t i = used; i < boxPool_.size(); ++i)
    if (GameObject* o = boxPool_[i].get()) o->setActive(false);

  // Damage numbers rise and fade.
  const double now = engine().time().time();
  // Runs whatever the display flags say, so numbers already created still expire after damage
  // display is turned off. Halfway, at 0.45 seconds, a number has risen 40.5 canvas units and its
  // alpha is 0.5.
  std::erase_if(numbers_, [&](Number& n) {
    GameObject* o = n.label.get();
    const double age = now - n.born;
    if (!o || age > kNumberSeconds) {
      if (o) engine().destroy(*o);
      return true;
    }
    const qv::Rect at = screenRect(n.at, {});
    o->getComponent<qv::RectTransform>()->place({0, 0}, {120, 48}, {at.x, at.y + static_cast<float>(age) * 90},
                                                qv::Vec2{0.5f, 0.5f});
    qv::Text* t = o->getComponent<qv::Text>();
    t->color.a = static_cast<float>(1 - age / kNumberSeconds);
    t->outlineColor.a = t->color.a;
    return false;
  });
}

void TrainingLab::drawMeter() {
  GameObject* strip = meterStrip_.get();
  if (!strip || !strip->activeSelf()) return;
  size_t used = 0;
  for (int side = 0; side < 2; ++side) {
    const float rowY = side == 0 ? 66 : 12;
    auto& label = meterLabels_[static_cast<size_t>(side)];
    // Created on first use and kept; later frames only place it and change its text.
    if (!label) {
      GameObject& o = engine().createObject("MeterLabel", &strip->transform());
      o.setLayer(qv::Layers::UI);
      o.addComponent<qv::RectTransform>();
      auto& t = o.addComponent<qv::Text>();
      t.fontSize = 17;
      t.bold = true;
      t.color = qv::Color::white();
      t.alignment = qv::TextAnchor::MiddleLeft;
      t.wrap = false;
      t.raycastTarget = false;
      label = &t;
    }
    label->gameObject().getComponent<qv::RectTransform>()->place({0, 0}, {kMeterWidth - 20, 22}, {10, rowY + 18});
    const auto& last = meters_[static_cast<size_t>(side)].last();
    std::string text = side == 0 ? "YOU" : "OPPONENT";
    if (last) {
      text += "  " + std::to_string(last->windup) + " / " + std::to_string(last->active) + " / " +
              std::to_string(last->recovery);
      // A minus sign comes with the number, so only zero and above need a "+": an advantage of 4
      // reads "+4", an even exchange "+0".
      if (last->advantage) text += "   " + std::string(*last->advantage >= 0 ? "+" : "") + std::to_string(*last->advantage);
    }
    label->text = text;
    if (!last) continue;
    float x = 10;
    auto cells = [&](int n, qv::Color color) {
      // x runs on across the three calls below, so the phases form one bar. Starting at 10 in
      // steps of 6 and ending before 452, a row holds 73 cells; a longer attack is cut off in the
      // bar, while the label still gives its full counts.
      for (int k = 0; k < n && x + kCell < kMeterWidth - 8; ++k, x += kCell) {
        GameObject* c = pooled(cellPool_, used++, strip->transform());
        if (!c) continue;
        c->getComponent<qv::RectTransform>()->place({0, 0}, {kCell - 1, 16}, {x, rowY});
        c->getComponent<qv::Image>()->color = color;
      }
    };
    cells(last->windup, kWindup);
    cells(last->active, kActive);
    cells(last->recovery, kRecovery);
  }
  // used was counted over both rows, so the hiding has to wait until both are drawn.
  for (size_t i = used; i < cellPool_.size(); ++i)
    if (GameObject* o = cellPool_[i].get()) o->setActive(false);
}

void TrainingLab::drawInputs() {
  GameObject* strip = inputStrip_.get();
  if (!strip || !strip->activeSelf()) return;
  for (size_t i = 0; i < kInputRows; ++i) {
    while (inputPool_.size() <= i) {
      GameObject& o = engine().createObject("InputRow", &strip->transform());
      o.setLayer(qv::Layers::UI);
      // The pool's size before the insertion is the new row's index: row 2 is placed at y -36 - 52
      // = -88.
      o.addComponent<qv::RectTransform>().place({0, 1}, {130, 26}, {12, -36 - 26.0f * static_cast<float>(inputPool_.size())});
      auto& t = o.addComponent<qv::Text>();
      t.fontSize = 20;
      t.bold = true;
      t.color = qv::Color::white();
      t.alignment = qv::TextAnchor::MiddleLeft;
      t.wrap = false;
      t.raycastTarget = false;
      inputPool_.emplace_back(o);
    }
    GameObject* row = inputPool_[i].get();
    if (!row) continue;
    qv::Text* t = row->getComponent<qv::Text>();
    // The cap of 999 applies to the text only; the count itself goes on. Rows without an entry are
    // blanked, so that they show no stale text.
    t->text = i < inputs_.size() ? std::to_string(std::min(inputs_[i].frames, 999)) + "  " + inputs_[i].token : "";
  }
}
