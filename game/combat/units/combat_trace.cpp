#include "game/combat/units/combat_trace.h"

#include <string>

#include "platform/trace.h"


std::string_view combatEventName(CombatEvent event) {
  switch (event) {
    case CombatEvent::Hit: return "hit";
    case CombatEvent::Block: return "block";
    case CombatEvent::Knockdown: return "knockdown";
    case CombatEvent::Standup: return "standup";
    case CombatEvent::Death: return "death";
    case CombatEvent::Pickup: return "pickup";
    case CombatEvent::WeaponBreak: return "weapon_break";
    case CombatEvent::PropBreak: return "prop_break";
  }
  return "unknown";
}

void traceCombat(CombatEvent event, const qv::GameObject& unit, const qv::GameObject* by, std::optional<int> damage,
                 std::optional<int> hp) {
  combatEvents.raise(CombatRecord{event, &unit, by, damage, hp});
  if (!qv::trace::enabled()) return;
  qv::TraceFields fields{{"event", std::string(combatEventName(event))}, {"unit", unit.name()}};
  if (by) fields.emplace_back("by", by->name());
  if (damage) fields.emplace_back("damage", static_cast<std::int64_t>(*damage));
  if (hp) fields.emplace_back("hp", static_cast<std::int64_t>(*hp));
  qv::trace::emit("combat", fields);
}

