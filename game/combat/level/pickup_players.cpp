/*
 * Helpers for finding tagged players, unpacking a message's object and measuring distance.
 */
#include "game/combat/level/pickup_players.h"

std::vector<qv::Handle<qv::GameObject>> collectPlayers(const qv::Engine& engine) {
  std::vector<qv::Handle<qv::GameObject>> players;
  for (qv::GameObject* player : engine.findObjectsWithTag("Player")) players.emplace_back(player);
  return players;
}

qv::GameObject* objectArg(const qv::Arg& arg) {
  // The pointer form of any_cast gives null on a type mismatch instead of throwing.
  if (qv::GameObject* const* object = std::any_cast<qv::GameObject*>(&arg)) return *object;
  return nullptr;
}

float distanceBetween(const qv::GameObject& a, const qv::GameObject& b) {
  return qv::distance(a.transform().position(), b.transform().position());
}
