// Pieces that the older main screen's panels share: a pop-up root that dims the screen, buttons
// with a picture or a caption, and plain pictures.
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace qv::content {

/// A full-screen child of `canvas` named `name` that dims what is below and takes its taps, with
/// a centred "Panel" plate of `size`; returns the panel. The root is the panel's parent.
GameObject& popupPanel(Engine& engine, Transform& canvas, std::string_view name, Vec2 size);

/// A button that is a picture (a round icon, a tile), centred on its parent's centre at `position`.
Button& pictureButton(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite, Vec2 size,
                      Vec2 position);

/// A picture that takes no taps, proportions kept.
Image& picture(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite, Vec2 size,
               Vec2 position);

/// A caption of its own at a place: bold white with a dark outline, `color` for its fill.
Text& label(Engine& engine, Transform& parent, std::string_view name, const std::string& text, float size, Vec2 box,
            Vec2 position, Color color = Color::white());

}  // namespace qv::content
