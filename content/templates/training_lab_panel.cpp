/*
 * Registers a template that builds the training lab's screen on a canvas of its own. The
 * registered function makes the overlay layer, the button panel, the frame meter and the input
 * display as named children of one root, then adds the TrainingLab component. No click handler is
 * attached here and no reference to a row is kept, so the names in TrainingLabNames are what this
 * layout leaves to find its pieces by.
 */
#include "content/templates/training_lab_panel.h"

#include <string>

#include "content/templates/ui_pieces.h"
#include "game/battle/training_lab.h"
#include "platform/ui.h"

namespace qv::content {
namespace {

namespace N = TrainingLabNames;

/// A row of the panel: a button whose label the lab writes ("HIT VOLUMES: ON").
void row(Engine& engine, Transform& panel, std::string_view name, float y) {
  GameObject& o = uiElement(engine, panel, name, {228, 30}, {0, y});
  slicedPlate(o, "button-secondary", Color::hex(0x3b4a8c));
  o.addComponent<Button>();
  // The object's name stands in as the text at first, so a row reads "HitVolumes" until its label
  // is written.
  Text& t = caption(engine, o.transform(), std::string(name), 15);
  t.outlineWidth = 2;
}

GameObject& stretchedLayer(Engine& engine, Transform& parent, std::string_view name) {
  GameObject& o = engine.createObject(std::string(name), &parent);
  o.setLayer(Layers::UI);
  o.addComponent<RectTransform>().stretch();
  return o;
}

}  // namespace

void registerTrainingLabPanel(Engine& engine) {
  engine.registerTemplate(std::string(kTrainingLabTemplate), [](Engine& e) -> GameObject& {
    GameObject& root = e.createObject(std::string(kTrainingLabTemplate));
    root.setLayer(Layers::UI);
    root.addComponent<Canvas>().sortOrder = 15;
    root.addComponent<RectTransform>().stretch();

    stretchedLayer(e, root.transform(), N::Overlays);

    // The panel: right of the fight, under the health bars.
    GameObject& panel = e.createObject(std::string(N::Panel), &root.transform());
    panel.setLayer(Layers::UI);
    panel.addComponent<RectTransform>().place({1, 1}, {244, 338}, {-6, -112});
    // Only the alpha changes, so this fades the sprite and the fallback colour alike.
    slicedPlate(panel, "panel", Color::hex(0x2c3566)).color.a = 0.92f;
    GameObject& title = uiElement(e, panel.transform(), "Title", {228, 30}, {0, 146});
    caption(e, title.transform(), "TRAINING LAB", 21);
    // Nine rows, 32 apart, run from 112 down to -144, so the last ends at -159 in a panel that
    // reaches -169. A tenth would sit at -176, past the edge, and need a taller panel.
    float y = 112;
    for (std::string_view name : {N::HitVolumes, N::Colliders, N::DamageNumbers, N::Meter, N::Inputs, N::Dummy,
                                  N::RecordDummy, N::ResetPositions, N::CloseLab}) {
      row(e, panel.transform(), name, y);
      y -= 32;
    }

    // The frame meter: two rows of cells along the bottom, over the controls' gap.
    GameObject& meter = e.createObject(std::string(N::FrameMeter), &root.transform());
    meter.setLayer(Layers::UI);
    meter.addComponent<RectTransform>().place({0.5f, 0}, {460, 112}, {-30, 8});
    Image& meterBack = meter.addComponent<Image>();
    meterBack.color = Color(0.05f, 0.04f, 0.12f, 0.8f);
    // The backing takes no touches, so they pass to whatever lies beneath it.
    meterBack.raycastTarget = false;

    // The input display: the player's last inputs, newest on top.
    GameObject& inputs = e.createObject(std::string(N::InputDisplay), &root.transform());
    inputs.setLayer(Layers::UI);
    inputs.addComponent<RectTransform>().place({0, 1}, {150, 250}, {10, -116});
    Image& inputsBack = inputs.addComponent<Image>();
    inputsBack.color = Color(0.05f, 0.04f, 0.12f, 0.8f);
    inputsBack.raycastTarget = false;
    GameObject& inputsTitle = uiElement(e, inputs.transform(), "Title", {140, 24}, {0, 108});
    caption(e, inputsTitle.transform(), "INPUTS", 16);

    root.addComponent<TrainingLab>();
    return root;
  });
}

}  // namespace qv::content
