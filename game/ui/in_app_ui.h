// The coins screen: a panel with the coin balance, a button that plays a rewarded video for 50
// coins (offered only while a video is loaded, with a note in its place meanwhile) and a back
// button. Whoever opens it activates
// its object; the back button deactivates it.
#pragma once

#include "platform/engine.h"

namespace qv {
class Button;
class Text;
}  // namespace qv

namespace Wux {

class InAppUI : public qv::Component {
 public:
  /// The balance.
  qv::Handle<qv::Text> coins;
  /// The watch-video button; shown exactly while a rewarded video is loaded.
  qv::Handle<qv::Button> btnVideoAd;
  /// Shown in the button's place while no video is loaded, so the screen never reads as broken.
  qv::Handle<qv::GameObject> noVideoNote;

  /// Button handler: plays the rewarded video (a finished one pays through the ads' reward).
  void watchVideo();
  /// Button handler: hides the panel.
  void backButton();

  /// Builds the screen under a canvas (full-screen, dimming what is below), its buttons wired
  /// to the handlers above. It starts hidden unless `shown`.
  static InAppUI& build(qv::Engine& engine, qv::Transform& canvas, bool shown = false);

  std::string typeName() const override { return "InAppUI"; }

 protected:
  void onEnable() override { refresh(); }
  void update() override { refresh(); }

 private:
  void refresh();
};

}  // namespace Wux
