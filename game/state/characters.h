// The roster: who can fight. The main screen holds one list of the player's fighters and one of
// the opponents; their order is the selection order and, for opponents, the unlock order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv {
struct Sprite;
}

namespace Wux {

/// One roster entry, as set up by the scene.
struct CharacterModel {
  /// The fighter's or opponent's id: the key everything else uses.
  int charId = 0;
  /// Display name; nothing reads it.
  std::string name = "test name";
  /// Large portrait (main menu, selection preview).
  std::shared_ptr<const qv::Sprite> image;
  /// Small icon of the selection list.
  std::shared_ptr<const qv::Sprite> icon;
  /// Price in coins as decimal text.
  std::string price = "340";
  /// Name of the template the battle instantiates for this unit; "" for none.
  std::string prefab;
};

/// The roster component of the main screen. When its scene starts it hands copies of its lists
/// to GameStateManager, which keeps them for the rest of the run (the battle scene's unlock rule
/// reads them after this component is gone).
class Characters : public qv::Component {
 public:
  std::vector<CharacterModel> players;
  std::vector<CharacterModel> enemies;

  /// The prefab or image of the first entry with this id; "" or none when no entry has it.
  std::string prefabForPlayerId(int id) const;
  std::string prefabForEnemyId(int id) const;
  std::shared_ptr<const qv::Sprite> imageForPlayerId(int id) const;
  std::shared_ptr<const qv::Sprite> imageForEnemyId(int id) const;

  /// Fills both lists from a roster file (game/state/roster_file.h). A file that cannot be
  /// used is one error line naming the file and the field; the lists then stay as they were.
  bool loadRoster(const std::string& path);

  std::string typeName() const override { return "Characters"; }

 protected:
  void start() override;
};

}  // namespace Wux
