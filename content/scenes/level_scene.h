// The fifteen level scenes "Level1" … "Level15": one builder that reads the level's file from
// content/levels/ and lays out the stage, the player, the waves of enemies, the things along
// the way and the level's screen.
#pragma once

#include <string>

#include "platform/engine.h"

namespace qv::content {

inline constexpr int kLevelScenes = 15;

/// "Level<number>".
std::string levelSceneName(int number);

/// The folder of the level files, "levels" in the game's data folder.
std::string levelsFolder();

/// Builds level `number` into the current scene; a file that cannot be read is an error line
/// naming the file and the field, and the scene shows a message with the way home.
void buildLevelScene(Engine& engine, int number);

/// Registers "Level1" … "Level15".
void registerLevelScenes(Engine& engine);

}  // namespace qv::content
