#include "game/combat/level/hud_player_portrait.h"

#include "platform/ui.h"

void HUDPlayerPortrait::start() {
  qv::Image* image = playerPortrait.get();
  if (!image || PlayerHUDPortrait.empty()) return;
  // A name with no sprite keeps the image's own picture rather than blanking it.
  if (auto sprite = engine().resources().find<qv::Sprite>(PlayerHUDPortrait)) image->sprite = sprite;
}
