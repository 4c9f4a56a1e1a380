// What the pickups share: the players they watch, and the object a message carries.
#pragma once

#include <vector>

#include "platform/engine.h"

/// Every active scene object tagged "Player", as handles: a player removed later drops out.
std::vector<qv::Handle<qv::GameObject>> collectPlayers(const qv::Engine& engine);

/// The object a message such as "ItemInRange" or "OnPickup" carries; none for another argument.
qv::GameObject* objectArg(const qv::Arg& arg);

/// Distance between two objects' positions.
float distanceBetween(const qv::GameObject& a, const qv::GameObject& b);
