// The fighters' looks: low-poly shapes hung on the bones of the shared rig, in each roster
// fighter's own outfit colours (a gi and belt, a vest, a robe, a hood, hand wraps...).
#pragma once

#include <string>
#include <string_view>

#include "platform/animation.h"
#include "platform/engine.h"
#include "platform/render.h"

namespace qv::content {

/// Outfit colours and cut of one fighter. A colour with alpha 0 leaves that part out.
struct FighterLook {
  enum class Hair { Short, Bald, Ponytail, Topknot, Hood };
  enum class Sleeves { Long, Short, None };

  Color top;       // gi top, vest, robe or hoodie
  Color topShade;  // its folds and trim
  Color trousers;
  Color belt;
  Color skin;
  Color hair;
  Hair hairStyle = Hair::Short;
  Sleeves sleeves = Sleeves::Short;
  Color band;   // headband
  Color wraps;  // hand wraps
  Color feet;   // shoes; alpha 0: barefoot
  bool lapels = true;  // the crossed front of a gi
  bool robe = false;   // a skirt to mid-thigh
  bool beard = false;
};

/// The look of a roster fighter or opponent by name ("Kai", "Ronin", ...); a plain grey gi for
/// an unknown name.
FighterLook fighterLook(std::string_view name);

/// Hangs the look's shapes on the bones of a built rig; the hips carry the blob shadow.
void dressFighter(const BuiltRig& rig, const FighterLook& look);

/// Builds a fighter for display: a root object named `name` with a child "Model" that has the
/// rig of the build named `name`, dressed in its look, and an Animator playing the shared
/// controller (without root motion: it stays where it is put). None when the animation content
/// cannot be loaded.
GameObject* buildShowFighter(Engine& engine, const FighterAnimation& content, const std::string& name);

}  // namespace qv::content
