// The choice made on the main screen that the battle scene fights with: the two fighters'
// templates (by name), the HUD portrait and the training flag. Static, for the whole process;
// nothing clears it (a fresh test process aside).
#pragma once

#include <memory>
#include <string>

#include "platform/singleton.h"

namespace qv {
struct Sprite;
}

namespace Wux {

class GlobalPlayerData {
 public:
  GlobalPlayerData() = delete;

  /// Template of the player's fighter for the next battle; "" for none.
  static inline qv::ProcessValue<std::string> Player1Prefab;
  /// Portrait of the in-battle HUD; none until one is chosen.
  static inline qv::ProcessValue<std::shared_ptr<const qv::Sprite>> PlayerHUDPortrait;
  /// Template of the opponent for the next battle; "" for none.
  static inline qv::ProcessValue<std::string> EnemyPrefab;
  /// The next battle is training: both fighters invulnerable, the clock unseen.
  static inline qv::ProcessValue<bool> isTraining{false};
  /// The selection panel lists opponents (true) or fighters (false).
  static inline qv::ProcessValue<bool> isEnemySelector{false};
};

}  // namespace Wux
