// libFuzzer target for a fighter's moves file: any text must come back as moves or as one error
// naming the file, never a crash, a hang or an exception; what it accepts has the records the
// fight relies on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/combat/units/fighter_moves.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "fighter_moves_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

const TriggerNames& triggers() {
  static const TriggerNames names{"Punch1", "Punch2", "Punch3", "Kick1", "Kick2", "Kick3", "Jab",
                                  "HeavyPunch", "Uppercut", "JumpKick", "GroundPunch", "GroundKick"};
  return names;
}

bool usable(const DamageObject& d) { return !d.animTrigger.empty() && d.CollSize > 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto moves = parseFighterMoves(text, "fuzz.json", triggers(), error);
  if (!moves) {
    if (error.rfind("fuzz.json: ", 0) != 0) broken("an error names the file first");
    return 0;
  }
  if (moves->fighter.has_value() == moves->opponent.has_value()) broken("exactly one side's block");
  if (moves->fighter) {
    for (const auto& d : moves->fighter->PunchCombo)
      if (!usable(d)) broken("every punch step is usable");
    for (const auto& d : moves->fighter->KickCombo)
      if (!usable(d)) broken("every kick step is usable");
  }
  if (moves->opponent)
    for (const auto& d : moves->opponent->AttackList)
      if (!usable(d)) broken("every single attack is usable");
  return 0;
}
