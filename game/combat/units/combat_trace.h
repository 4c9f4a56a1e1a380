// The "combat" kind of the --trace stream: one line per event of the fight, for players reading
// what happened and for tests.
//   {"frame":N,"kind":"combat","event":E,"unit":U,"by":B,"damage":D,"hp":H}
// U and B are scene objects' names; fields that do not apply are left out.
#pragma once

#include <optional>
#include <string_view>

#include "platform/engine.h"
#include "platform/event.h"


/// What happened: E in the line above.
enum class CombatEvent { Hit, Block, Knockdown, Standup, Death, Pickup, WeaponBreak, PropBreak };

/// The event's name in the trace ("hit", "block", "knockdown", "standup", "death", "pickup",
/// "weapon_break", "prop_break").
std::string_view combatEventName(CombatEvent event);

/// One event of the fight as tools hear it (the training lab); the objects for the call only.
struct CombatRecord {
  CombatEvent event;
  const qv::GameObject* unit;
  const qv::GameObject* by;
  std::optional<int> damage, hp;
};
/// Raised for every event traceCombat is told of, whether or not tracing is on.
inline qv::Event<const CombatRecord&> combatEvents;

/// Writes one combat line when tracing is on; `by`, `damage` and `hp` are left out when absent.
void traceCombat(CombatEvent event, const qv::GameObject& unit, const qv::GameObject* by = nullptr,
                 std::optional<int> damage = std::nullopt, std::optional<int> hp = std::nullopt);

