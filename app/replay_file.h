// Replay files: a run's input in the --script format, behind one header line that pins what
// else decides the play.
//
//   {"frame": F, "kind": "replay", "version": 1, "scene": "Game", "seed": 7, ...}   the header
//   {"frame": F, "kind": "key", "key": "Z", "action": "press", "stage": "window"}
//   {"frame": F, "kind": "pointer", "phase": "down", "id": 0, "x": 0.5, "y": 0.2}
//   {"frame": F, "kind": "finger", "pointer": 160, "what": "button", "control": "punch", "held": true}
//   {"frame": F, "kind": "step", "dt": 0.016}        the real step of frame F and those after it
//   {"frame": N, "kind": "end"}                       the last frame; a file without it is cut off
//
// The header: "frame", the first frame recorded; "scene", loaded before it; "seed" of the game's
// generator as that scene is built; "step", the first frame's real step; "time", the engine's clocks before the first frame;
// "settings", the play settings; "fighter", "opponent", "training" and "battle" (round and
// score); "defend_held", defence held as the recording began; "store", the saved values that change play; "clock", the device's UTC time in ticks
// at the start with its "utc_offset"; "screen", the UI's size (pointer positions are fractions
// of it); "ads", the ad stand-in ("headless" or "desktop"); "ad_services" (from version 2), the
// state of the game's ads as the recording began: "started" (the ad client had started and made
// its ads), the headless stand-in's "mode", the network's "next_id" and each of the game's ads
// with its "role" (banner, rewarded, interstitial, static), "id", "state" and "visible";
// "roster", whether the game had read its roster, and "battle_won_reward" (both from version 2).
//
// The stand-in's answers to loads are lines of their own, at the frame they came, applied where
// the stand-in answers (before the script's events):
//   {"frame": F, "kind": "ad", "action": "fill", "ad": 3, "stage": "services"}
//   {"frame": F, "kind": "ad", "action": "fail", "ad": 3, "error": "No fill", "draws": 1, "stage": "services"}
// "draws" counts the draws of the game's generator that the answer took.
//
// A "stage" says where in the first step of the frame the event came: "window" (the window's
// events) or "game" (a finger of a game system, such as the bot); without one, the script's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace qv::app {

/// The game's ads as a recording began.
struct ReplayAdServices {
  struct Slot {
    std::string role;  // "banner", "rewarded", "interstitial" or "static"
    std::uint64_t id = 0;
    std::string state;  // adStateName()
    bool visible = false;
  };
  bool started = false;
  std::string mode;  // the headless stand-in's fill mode; empty for the desktop's
  std::uint64_t nextId = 1;
  std::vector<Slot> ads;
};

struct ReplayHeader {
  static constexpr int kVersion = 2;
  /// The oldest version still played (without "ad_services": fresh ad stand-ins).
  static constexpr int kOldestVersion = 1;

  std::int64_t firstFrame = 1;
  std::string scene;
  std::uint64_t seed = 1;
  double step = 1.0 / 60.0;
  Time::State time;
  std::map<std::string, std::string> settings;
  std::string fighter, opponent;
  bool training = false;
  bool defendHeld = false;  // defence held as the first frame begins (it outlives scenes)
  int round = 1, playerWon = 0, enemyWon = 0;
  std::map<std::string, std::string> storeStrings;
  std::map<std::string, int> storeInts;
  std::int64_t clockTicks = 0;
  std::int64_t utcOffsetSeconds = 0;
  int screenWidth = 1280, screenHeight = 720;
  std::string ads = "headless";
  std::optional<ReplayAdServices> adServices;  // none in a version 1 file
  // Version 2: what the main screen leaves with the game's state.
  bool roster = false;      // the roster was read (the unlock of the next opponent needs it)
  int battleWonReward = 0;  // coins for a won battle
};

/// A replay file read and checked.
struct Replay {
  ReplayHeader header;
  std::string text;          // the whole file, for the script runner
  std::vector<double> steps;  // the real step of each frame from the first, in order
  std::int64_t lastFrame = 0;
};

/// The header as its line (no newline).
std::string headerLine(const ReplayHeader& header);

/// Reads and checks a replay: the header on the first line, every line a script event in frame
/// order, the end line last. False with a one-line reason naming the file and the line.
bool readReplay(const std::string& path, Replay& out, std::string& error);
/// readReplay on a replay's text; `path` names it in the reason.
bool parseReplay(std::string text, const std::string& path, Replay& out, std::string& error);

}  // namespace qv::app
