#include "game/battle/win_lose_popup.h"

#include "game/battle/battle_manager.h"
#include "game/services/photo_capture.h"
#include "game/services/social_manager.h"
#include "platform/animation.h"
#include "platform/ui.h"

namespace Wux {
namespace {

constexpr const char* kResultState = "result";
constexpr qv::Color kStarGold = qv::Color::hex(0xffd95a);
constexpr qv::Color kStarShade{0, 0, 0, 0.4f};

template <class T>
void findChild(qv::Handle<T>& field, qv::Transform& root, const char* name) {
  if (field) return;
  if (qv::Transform* child = root.find(name)) field = child->gameObject().getComponent<T>();
}

template <class T>
void setShown(const qv::Handle<T>& part, bool shown) {
  if (part) part->gameObject().setActive(shown);
}

}  // namespace

WinLosePopUp::WinLosePopUp() {
  bindMethod("ReMatchButtonClicked", [this] { ReMatchButtonClicked(); });
  bindMethod("onNextButton", [this] { onNextButton(); });
  bindMethod("onShareButton", [this] { onShareButton(); });
}

void WinLosePopUp::awake() {
  findParts();
  wireButtons();
}

void WinLosePopUp::findParts() {
  qv::Transform& root = transform();
  findChild(winImg, root, "WinBanner");
  findChild(loseImg, root, "LoseBanner");
  findChild(tiedImg, root, "TiedBanner");
  findChild(nextBtn, root, kNextButton);
  findChild(shareBtn, root, kShareButton);
  findChild(reMatchBtn, root, kRematchButton);
  if (stars.empty()) {
    for (int i = 1;; ++i) {
      qv::Handle<qv::Image> star;
      findChild(star, root, ("Star" + std::to_string(i)).c_str());
      if (!star) break;
      stars.push_back(star);
    }
  }
}

void WinLosePopUp::wireButtons() {
  qv::Handle<WinLosePopUp> self(this);
  auto wire = [&](qv::Handle<qv::Button>& button, qv::Handle<qv::Button>& wired, void (WinLosePopUp::*handler)()) {
    if (!button || button == wired) return;
    wired = button;
    button->onClick.add([self, handler] {
      if (WinLosePopUp* popup = self.get()) (popup->*handler)();
    });
  };
  wire(nextBtn, wiredNext_, &WinLosePopUp::onNextButton);
  wire(shareBtn, wiredShare_, &WinLosePopUp::onShareButton);
  wire(reMatchBtn, wiredRematch_, &WinLosePopUp::ReMatchButtonClicked);
}

void WinLosePopUp::start() {
  // Fields set after creation (outside a build) are looked up and wired here.
  findParts();
  wireButtons();
}

void WinLosePopUp::Show(BattleResult result) {
  result_ = result;
  gameObject().setActive(true);
  setShown(nextBtn, false);
  setShown(shareBtn, false);
  setShown(reMatchBtn, false);
  fillStars(result == BattleResult::PlayerWin);
  if (!winImg || !loseImg || !tiedImg) return;
  switch (result) {
    case BattleResult::PlayerWin: showBanner(winImg); break;
    case BattleResult::PlayerLose: showBanner(loseImg); break;
    default: showBanner(tiedImg); break;
  }
}

void WinLosePopUp::showBanner(qv::Handle<qv::Image>& shown) {
  for (auto* banner : {&winImg, &loseImg, &tiedImg}) setShown(*banner, banner == &shown);
  if (auto* animator = shown->gameObject().getComponent<qv::Animator>())
    if (animator->hasController()) animator->play(kResultState);
}

void WinLosePopUp::fillStars(bool won) {
  const char* sprite = won ? kStarFilled : kStarEmpty;
  for (auto& star : stars) {
    if (!star) continue;
    if (engine().resources().has<qv::Sprite>(sprite)) {
      star->setSprite(sprite);
      star->color = qv::Color::white();
    } else {
      // Without the star sprites: a gold plate when filled, a dark shade when empty.
      star->color = won ? kStarGold : kStarShade;
    }
  }
}

void WinLosePopUp::Hide() { gameObject().setActive(false); }

void WinLosePopUp::showNextButton() {
  if (PhotoCapture* capture = PhotoCapture::instance.get(); capture && !capture->destroyed()) {
    if (!capture_) {
      capture_ = capture;
      qv::Handle<WinLosePopUp> self(this);
      capture->didCapture.add(
          [self](const std::string& path) {
            if (WinLosePopUp* popup = self.get()) popup->photoTaken(path);
          },
          this);
    }
    capture->captureScreenShot();
  }
  setShown(nextBtn, true);
  setShown(shareBtn, true);
  if (result_ != BattleResult::PlayerLose) setShown(reMatchBtn, true);
}

void WinLosePopUp::photoTaken(const std::string& path) {
  photoFilePath = path;
  setShown(nextBtn, true);
  setShown(shareBtn, true);
}

void WinLosePopUp::onDestroy() {
  if (PhotoCapture* capture = capture_.get()) capture->didCapture.removeAll(this);
}

void WinLosePopUp::ReMatchButtonClicked() {
  qv::Component* controller = gameController.get();
  if (!controller || !controller->callMethod("ReMatch")) BattleManager::shared().ReMatch();
  Hide();
}

void WinLosePopUp::onNextButton() { GameStateManager::instance().loadNextLevel(); }

void WinLosePopUp::onShareButton() {
  // Before the screenshot is written there is no picture to attach: share the store link.
  if (photoFilePath)
    SocialManager::instance().openNativeShare(*photoFilePath);
  else
    SocialManager::instance().linkShare();
}

}  // namespace Wux
