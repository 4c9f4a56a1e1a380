// The script kind that taps a button by the name of its object:
//   {"frame": 200, "kind": "tap", "object": "Next"}            the first such button
//   {"frame": 210, "kind": "tap", "object": "Panel/Row0/Cell1"} a Cell1 below a Row0 below a
//                                                               Panel, at any depth
// It presses and releases a pointer at the centre of the first active, interactable button
// whose object is named so, in creation order, as a finger would; when something else lies on
// top there (an alert, an ad, a panel), the tap falls on that and a warning says so.
#pragma once

#include <string_view>

#include "platform/engine.h"
#include "platform/script.h"

namespace qv {

class UiSystem;

/// The first active, interactable button matching a name or a '/' path of names; none when
/// nothing matches.
GameObject* findButtonByPath(Engine& engine, std::string_view path);

/// Registers the "tap" kind. An event without an object name, one that names no button on
/// screen, or one whose button is covered, is a warning line naming the script line; the run
/// goes on.
void registerTapScript(ScriptRunner& runner, UiSystem& ui);

}  // namespace qv
