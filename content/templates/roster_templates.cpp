/*
 * Registers a template for each build name in the two roster arrays, one array per side. The
 * fighter is put together when the engine runs the stored builder.
 */
#include "content/templates/roster_templates.h"

#include "content/templates/combat_templates.h"

namespace qv::content {
namespace {

void registerBuild(Engine& engine, std::string name, FighterSide side, std::string_view build) {
  // The captured view points to string literals in the constexpr roster arrays, so it stays valid
  // in the stored lambda; a view of a temporary string would dangle.
  engine.registerTemplate(std::move(name), [side, build](Engine& e) -> GameObject& {
    if (GameObject* f = buildFighter(e, side, build)) return *f;
    // No animation content: an empty stand-in, already logged.
    return e.createObject(side == FighterSide::Player ? "Player" : "Enemy");
  });
}

}  // namespace

std::string fighterTemplateName(int charId) { return "Fighter" + std::to_string(charId); }
std::string opponentTemplateName(int charId) { return "Opponent" + std::to_string(charId); }

void registerRosterTemplates(Engine& engine) {
  // Ids start at 1, so index 0 ("Kai") becomes "Fighter1".
  for (size_t i = 0; i < kRosterFighters.size(); ++i)
    registerBuild(engine, fighterTemplateName(static_cast<int>(i) + 1), FighterSide::Player, kRosterFighters[i]);
  for (size_t i = 0; i < kRosterOpponents.size(); ++i)
    registerBuild(engine, opponentTemplateName(static_cast<int>(i) + 1), FighterSide::Enemy, kRosterOpponents[i]);
}

}  // namespace qv::content
