#include "content/templates/combat_audio.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "game/combat/audio/audio_player.h"
#include "platform/audio.h"

namespace qv::content {
namespace {

struct Entry {
  const char* name;
  std::initializer_list<const char*> clips;  // variants, one picked per play
  float volume;
  float minTimeBetweenCalls;
};

// What the fighters' data, the clips' events and the arena's objects ask for by name.
constexpr float kNoLimit = 0;
const Entry kTable[] = {
    {"PunchHit", {"punch_hit_1", "punch_hit_2"}, 1.0f, 0.05f},
    {"KickHit", {"kick_hit_1", "kick_hit_2"}, 1.0f, 0.05f},
    {"GroundHit", {"ground_hit"}, 1.0f, 0.05f},
    {"EnemyGroundPunchHit", {"ground_hit"}, 1.0f, 0.05f},
    {"DefendHit", {"block"}, 0.9f, kNoLimit},
    {"PunchWhoosh", {"whoosh_1"}, 0.5f, 0.05f},
    {"KickWhoosh", {"whoosh_2"}, 0.5f, 0.05f},
    {"FootStep", {"footstep_1", "footstep_2"}, 0.5f, 0.1f},
    {"Jump", {"jump"}, 0.7f, kNoLimit},
    {"Drop", {"drop"}, 0.8f, 0.1f},
    {"EnemyDeath", {"death"}, 1.0f, kNoLimit},
    {"PlayerDeath", {"death"}, 1.0f, kNoLimit},
    {"Music", {"music_battle"}, 0.6f, kNoLimit},  // the level's music
};

// The arena's objects name their clips directly.
const char* const kClipNames[] = {"crate_break", "pot_break",  "wood_snap",   "torch_out",   "pickup",
                                  "heal",        "whoosh_1",   "whoosh_2",    "block",       "drop",
                                  "punch_hit_1", "punch_hit_2", "kick_hit_1", "kick_hit_2", "ground_hit",
                                  "jump",        "footstep_1", "footstep_2", "death"};

}  // namespace

void registerCombatAudio(Engine& engine) {
  engine.registerTemplate(std::string(kCombatAudioTemplate), [](Engine& e) -> GameObject& {
    GameObject& object = e.createObject("AudioPlayer");
    object.addComponent<AudioSource>();
    auto& player = object.addComponent<Strikor::AudioPlayer>();
    auto add = [&](std::string name, std::initializer_list<const char*> clips, float volume, float minTime) {
      AudioItem item;
      item.name = std::move(name);
      item.volume = volume;
      item.MinTimeBetweenCall = minTime;
      for (const char* clip : clips)
        if (AudioClipPtr found = findAudioClip(e, clip)) item.clip.push_back(std::move(found));
      player.AudioList.push_back(std::move(item));
    };
    for (const Entry& entry : kTable) add(entry.name, entry.clips, entry.volume, entry.minTimeBetweenCalls);
    for (const char* clip : kClipNames) add(clip, {clip}, 1.0f, 0.05f);
    return object;
  });
}

}  // namespace qv::content
