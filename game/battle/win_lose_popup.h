// The result popup of the battle scene: the won, lost or tied banner when a battle is over, then
// the next, share and rematch buttons (rematch only after a battle that was not lost).
//
// Fields left unset when the scene starts are looked up among the popup's children by name:
// the banners "WinBanner", "LoseBanner", "TiedBanner", the buttons "Next", "Share", "Rematch"
// and the stars "Star1", "Star2", ... The popup wires its handlers to the buttons itself.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "game/state/game_state_manager.h"
#include "platform/engine.h"

namespace qv {
class Button;
class Image;
}  // namespace qv

namespace Wux {

class PhotoCapture;

class WinLosePopUp : public qv::Component {
 public:
  static constexpr const char* kNextButton = "Next";
  static constexpr const char* kShareButton = "Share";
  static constexpr const char* kRematchButton = "Rematch";
  static constexpr const char* kStarFilled = "star-fill";
  static constexpr const char* kStarEmpty = "star-empty";

  /// The banners; each may carry an animator with the state "result".
  qv::Handle<qv::Image> winImg;
  qv::Handle<qv::Image> loseImg;
  qv::Handle<qv::Image> tiedImg;
  qv::Handle<qv::Button> nextBtn;
  qv::Handle<qv::Button> shareBtn;
  qv::Handle<qv::Button> reMatchBtn;
  /// The battle controller; the rematch button calls its method "ReMatch" by name. Without one
  /// (or without that method) the score keeper's ReMatch() runs directly.
  qv::Handle<qv::Component> gameController;
  /// The result being shown.
  BattleResult result_ = BattleResult::Tied;
  /// The screenshot taken when the buttons appear; none until then.
  std::optional<std::string> photoFilePath;
  /// Stars filled after a won battle and left empty otherwise.
  std::vector<qv::Handle<qv::Image>> stars;

  WinLosePopUp();

  /// Shows the popup with the banner of `result`, its buttons hidden.
  void Show(BattleResult result);
  void Hide();
  /// Reveals next and share, and rematch unless the battle was lost; takes the screenshot.
  void showNextButton();

  void ReMatchButtonClicked();
  void onNextButton();
  void onShareButton();

  std::string typeName() const override { return "WinLosePopUp"; }

 protected:
  void awake() override;
  void start() override;
  void onDestroy() override;

 private:
  void findParts();
  void wireButtons();
  void showBanner(qv::Handle<qv::Image>& shown);
  void fillStars(bool won);
  void photoTaken(const std::string& path);

  qv::Handle<PhotoCapture> capture_;
  // The buttons the handlers were added to, so that each is wired once.
  qv::Handle<qv::Button> wiredNext_, wiredShare_, wiredRematch_;
};

}  // namespace Wux
