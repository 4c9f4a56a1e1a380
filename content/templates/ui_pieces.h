// Small builders the game's panels share: a centred element, a sliced plate and a caption in the
// game's type (bold white with a dark outline).
#pragma once

#include <string>
#include <string_view>

#include "platform/engine.h"
#include "platform/ui.h"

namespace qv::content {

/// A child on the UI layer, centred on its parent's centre at `position`, of `size`.
GameObject& uiElement(Engine& engine, Transform& parent, std::string_view name, Vec2 size, Vec2 position);

/// A sliced image of the named sprite, or a plain plate of `fallback` when it is not loaded.
Image& slicedPlate(GameObject& object, std::string_view sprite, Color fallback);

/// A text element on the UI layer, centred on its parent's centre at `position`: the game's type
/// (bold, on one line, with the dark outline) in `color`.
Text& textElement(Engine& engine, Transform& parent, std::string_view name, Vec2 size, Vec2 position, float fontSize,
                  Color color = Color::white());

/// A child "Label" filling its parent: bold white text with a dark outline, on one line.
Text& caption(Engine& engine, Transform& parent, const std::string& text, float size);

/// A sliced button (the steel plate when its sprite is not loaded) that tints its plate when
/// pressed, with a caption, centred on its parent's centre at `position`.
Button& captionButton(Engine& engine, Transform& parent, std::string_view name, std::string_view sprite,
                      const std::string& text, float textSize, Vec2 size, Vec2 position);

}  // namespace qv::content
