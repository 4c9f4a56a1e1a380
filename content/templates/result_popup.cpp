/*
 * Builds the result popup as a canvas of its own: a shade, a panel, three banners in one place,
 * three stars and a set of buttons, with pointers to most of them stored in a WinLosePopUp on the
 * root. It decides no result itself; banners and stars are only made ready here. A banner carries
 * an animator that rests until its "result" state is played. The same builder serves direct calls
 * with a parent and the registered template.
 */
#include "content/templates/result_popup.h"

#include <memory>
#include <string>

#include "content/templates/ui_pieces.h"
#include "game/battle/win_lose_popup.h"
#include "platform/animation.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

constexpr Vec2 kPanelSize{600, 360};
constexpr Vec2 kButtonSize{176, 68};


/// The banners' "result" state: a pop from small to a little over full size, then settling.
std::shared_ptr<const AnimatorController> bannerController() {
  auto pop = std::make_shared<AnimationClip>();
  pop->name = "result";
  pop->length = 0.45f;
  BoneTrack track;
  track.bone = ".";
  track.interpolation = Interpolation::Smooth;
  // The last key is exactly one, so the banner comes to rest at the size it was built with.
  track.scales = {{0, Vec3(0.2f, 0.2f, 1)}, {0.65f, Vec3(1.12f, 1.12f, 1)}, {1, Vec3::one()}};
  pop->tracks.push_back(std::move(track));

  auto controller = std::make_shared<AnimatorController>();
  controller->name = "ResultBanner";
  // Idle has no clip and comes first in the list, so defaultState 0 leaves a banner still at
  // first. Reordering the states without changing that index would make the pop the starting
  // state.
  AnimatorState idle;
  idle.name = "idle";
  idle.loop = true;
  AnimatorState result;
  result.name = "result";
  result.clip = pop;
  controller->states = {idle, result};
  controller->defaultState = 0;
  controller->finish();
  return controller;
}

Image& banner(Engine& engine, Transform& panel, const char* name, const char* text, std::string_view sprite,
              Color tint) {
  // All three banners share this spot, centred on the panel's top edge at y 180, so 52 of their
  // 104 height rises above the plate. They cover one another, so one at a time should be active.
  GameObject& o = uiElement(engine, panel, name, {460, 104}, {0, kPanelSize.y / 2});
  Image& image = slicedPlate(o, sprite, tint);
  // The tint is applied to the art as well: the win and lose banners use the same "button-primary"
  // sprite, and the lose banner's pink is what sets them apart. White leaves the art's own
  // colours.
  if (image.sprite) image.color = tint;
  caption(engine, o.transform(), text, 54);
  o.addComponent<Animator>().setController(bannerController());
  return image;
}

Button& button(Engine& engine, Transform& panel, const char* name, const char* text, std::string_view sprite,
               float x) {
  // All share y -180 + 66 = -114, near the panel's lower edge. With x at -190, 0 and 190 and a
  // width of 176, neighbours stand 14 apart.
  return captionButton(engine, panel, name, sprite, text, 26, kButtonSize, {x, -kPanelSize.y / 2 + 66});
}

}  // namespace

GameObject& buildResultPopup(Engine& engine, Transform* parent) {
  return engine.build([&]() -> GameObject& {
    GameObject& root = engine.createObject(std::string(kWinLosePopUpTemplate), parent);
    root.setLayer(Layers::UI);
    // A higher order than the pause overlay's 20, so the result draws above that overlay too.
    root.addComponent<Canvas>().sortOrder = 50;
    root.addComponent<RectTransform>().stretch();
    // The shade over the fight also keeps touches from reaching the controls below.
    root.addComponent<Image>().color = Color(0.06f, 0.04f, 0.1f, 0.6f);

    GameObject& panel = uiElement(engine, root.transform(), "Panel", kPanelSize, {0, -20});
    slicedPlate(panel, "panel", Color::hex(0x1b1f3b, 0.95f));

    auto& popup = root.addComponent<Wux::WinLosePopUp>();
    popup.winImg = &banner(engine, panel.transform(), "WinBanner", "YOU WIN!", "button-primary", Color::white());
    popup.loseImg =
        &banner(engine, panel.transform(), "LoseBanner", "YOU LOSE", "button-primary", Color(1, 0.42f, 0.62f));
    popup.tiedImg = &banner(engine, panel.transform(), "TiedBanner", "TIED", "button-secondary", Color::white());

    for (int i = 0; i < 3; ++i) {
      const float size = i == 1 ? 104.0f : 84.0f;  // the middle star stands out
      // Offsets are -120, 0 and 120, and the middle star also sits 16 higher. They are pushed left
      // to right, so stars[0] is "Star1"; code that lights them by index depends on that order.
      GameObject& star = uiElement(engine, panel.transform(), "Star" + std::to_string(i + 1), {size, size},
                                 {static_cast<float>(i - 1) * 120.0f, i == 1 ? 36.0f : 20.0f});
      auto& image = star.addComponent<Image>();
      image.preserveAspect = true;
      image.raycastTarget = false;
      popup.stars.push_back(&image);
    }

    popup.nextBtn = &button(engine, panel.transform(), Wux::WinLosePopUp::kNextButton, "NEXT", "button-primary", 190);
    popup.shareBtn =
        &button(engine, panel.transform(), Wux::WinLosePopUp::kShareButton, "SHARE", "button-secondary", 0);
    popup.reMatchBtn =
        &button(engine, panel.transform(), Wux::WinLosePopUp::kRematchButton, "REMATCH", "button-secondary", -190);
    // Back to the main screen, at any time once the popup is up; the battle scene wires it.
    GameObject& home = uiElement(engine, panel.transform(), std::string(kResultHomeButton), {76, 76},
                                 {-kPanelSize.x / 2 + 20, kPanelSize.y / 2 - 20});
    // Centred at (-280, 160), the 76-wide button sticks out 18 past the panel's left and top edges
    // and ends 12 short of the banner, which starts at x -230.
    slicedPlate(home, "icon-home", Color::hex(0x4a5a9a));
    home.addComponent<Button>();
    return root;
  });
}

void registerResultPopup(Engine& engine) {
  engine.registerTemplate(std::string(kWinLosePopUpTemplate),
                          [](Engine& e) -> GameObject& { return buildResultPopup(e); });
}

}  // namespace qv::content
