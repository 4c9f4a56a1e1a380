// The rows of both programs' --help and manual pages. A new option goes here and into its
// parser (app/options.cpp, app/save_main.cpp); a test checks that the game's parser takes
// every option listed here.
#include <array>

#include "app/usage.h"

namespace qv::app {
namespace {

// Both outputs list the rows in this order. The array takes its type and length from its elements,
// so each one names UsageRow and a new row needs no count changed. Adjacent literals join with
// nothing between them, so a piece that continues on the next line ends in its own space. Keep
// newlines out of the texts, because fill would count one as part of a word. Defaults quoted here
// are plain text that nothing in this table ties to the code, so they have to be changed by hand
// along with it.
constexpr std::array kGameRows = {
    UsageRow{"--headless", "", "no window and no sound; fixed 1/60 s frames"},
    UsageRow{"--frames", "N", "stop after N frames"},
    UsageRow{"--seed", "N", "seed of the random generator (headless default: 1); a headless run with a seed repeats "
                            "exactly"},
    UsageRow{"--data-dir", "DIR", "where the saved game lives (default: $XDG_DATA_HOME/qovlan)"},
    UsageRow{"--scene", "NAME", "first scene (default: FL-MainScreen)"},
    UsageRow{"--trace", "", "print one JSON object per line for scene loads, log lines, fights, battles, ..."},
    UsageRow{"--script", "FILE", "input events by frame, one JSON object per line"},
    UsageRow{"--bot", "", "the bot plays the player's fighter in every scene that has one, pressing the on-screen "
                          "controls as a finger would"},
    UsageRow{"--setting", "KEY=VALUE", "override one entry of the settings file (settings.json in the content "
                                       "folder), e.g. input.profile=phone"},
    UsageRow{"--notification-intent", "JSON", "start as if the notification with this intent data was tapped"},
    UsageRow{"--screenshot", "FILE", "write the last frame (see --frames; default 1) as PNG, then exit; fixed 1/60 s "
                                     "frames, and no display needed"},
    UsageRow{"--replay", "FILE", "play a recorded battle or run back, frame for frame, in the window or with "
                                 "--headless; a damaged file plays nothing (exit 2)"},
    UsageRow{"--record", "FILE", "record this run's input as a replay file (battles in the window are recorded "
                                 "anyway, in the data folder's replays/)"},
    UsageRow{"--help", "", "this text"},
};

// These reach the manual page alone. Each text is cut at "\n\n", so Environment, with four
// paragraphs, gets three .PP lines between them. Examples opens with two spaces and is therefore
// set line by line, each command ending at its own "\n"; without those spaces the commands would
// run together as prose. Titles are upper-cased on output. Roff markup does not work in these
// texts, since backslashes are escaped and would be printed.
constexpr std::array kGameSections = {
    UsageSection{"Controls",
                 "The mouse works the on-screen controls as a finger: the stick bottom left, punch, kick, defend "
                 "and jump bottom right. On the desktop the keyboard works them too (arrows to walk, Z punch, X "
                 "kick, C defend, Space jump; the setting input.bindings changes the keys), and so does a game "
                 "controller (west punch, north kick, east defend, south jump). F11 or Alt+Enter toggles full "
                 "screen.\n\n"
                 "The setting input.profile=phone plays as on a phone: touch only, with no keyboard or controller "
                 "reaching the fight, and on-screen controls sized for a thumb."},
    UsageSection{"Exit status",
                 "0 when the game ended normally, 1 when it could not start (no display, no way to draw), 2 for "
                 "bad options, an unknown scene, a bad script, an unknown setting or a value of the wrong kind, or "
                 "a bad settings file."},
    UsageSection{"Environment",
                 "XDG_DATA_HOME: the saved game lives in $XDG_DATA_HOME/qovlan, by default ~/.local/share/qovlan.\n\n"
                 "XDG_CACHE_HOME: screen captures and other files that can be made again, in $XDG_CACHE_HOME/qovlan, "
                 "by default ~/.cache/qovlan.\n\n"
                 "QOVLAN_CONTENT_DIR: the folder of the game's data files, in place of the one installed with the "
                 "game (PREFIX/share/qovlan beside PREFIX/bin/qovlan).\n\n"
                 "DISPLAY, WAYLAND_DISPLAY: without either, --screenshot draws with SDL's offscreen driver, and the "
                 "game without --headless says that it found no display."},
    UsageSection{"Files",
                 "~/.local/share/qovlan/prefs.db: the player's coins, profile and switches (SQLite). A damaged file "
                 "is moved aside as prefs.db.damaged-TIME, never deleted. A file that cannot be written is said "
                 "once, and the game plays on without saving.\n\n"
                 "~/.local/share/qovlan/analytics_*.jsonl: the analytics events, one JSON object per line.\n\n"
                 "~/.local/share/qovlan/replays/battle-*.jsonl: the last 20 battles fought in the window, for "
                 "--replay.\n\n"
                 "PREFIX/share/qovlan/settings.json: the build's settings (see --setting); beside it the fighters, "
                 "animation clips, sprites and sound recipes."},
    UsageSection{"Examples",
                 "  qovlan --scene Game\n"
                 "  qovlan --headless --scene Game --bot --trace --frames 3600\n"
                 "  qovlan --scene Showcase --frames 60 --screenshot shot.png\n"
                 "  qovlan --scene Game --bot --setting input.profile=phone"},
    UsageSection{"See also", "qovlan-save(1)"},
};

// The command names must match the words main in app/save_main.cpp compares against. A nested row
// belongs to the nearest unnested one above it, so --unreadable and --raw have to stay below show,
// whose parser takes them; coins rejects both as bad usage. In the help, show's head is 46
// characters long and pushes its text to the next line, while that of coins, at 24, still fits
// beside it. The key names repeat kProfileKey and the lookup in coins, and have to change with
// them.
constexpr std::array kSaveRows = {
    UsageRow{"decode", "", "read a Base64 save value on standard input, print the profile as JSON"},
    UsageRow{"encode", "", "read the profile JSON on standard input, print the Base64 save value"},
    UsageRow{"dump", "", "read any Base64 MS-NRBF stream on standard input, print its object graph as JSON (no type "
                         "is created)"},
    UsageRow{"show", "[--data-dir DIR] [--unreadable] [--raw]",
             "print the profile stored in the game's key-value store (key .testArKit) of DIR, by default the game's "
             "data folder"},
    UsageRow{"--unreadable", "",
             "the last stored profile the game could not read, which it set aside under .testArKit.unreadable when "
             "it started over",
             true},
    UsageRow{"--raw", "", "print the stored Base64 text as it is (for dump, or decode after a fix)", true},
    UsageRow{"coins", "[--data-dir DIR]", "print the stored coin balance (key _loser; 0 when none is stored)"},
};

// The exit codes are those of kOk, kBadInput and kBadUsage in app/save_main.cpp, and the help
// footer below states them again, so a change touches all three places. The second example writes
// the profile.json that the third one reads.
constexpr std::array kSaveSections = {
    UsageSection{"Exit status", "0 done, 1 bad input, 2 bad usage."},
    UsageSection{"Files",
                 "$XDG_DATA_HOME/qovlan/prefs.db, by default ~/.local/share/qovlan/prefs.db: the game's key-value "
                 "store, read by show."},
    UsageSection{"Examples",
                 "  qovlan-save show\n"
                 "  qovlan-save show --raw | qovlan-save decode > profile.json\n"
                 "  qovlan-save encode < profile.json"},
    UsageSection{"See also", "qovlan(6)"},
};

}  // namespace

// Built on the first call and kept until the program ends, so the reference stays valid. The rows
// and sections are spans over the arrays above, not copies, which works because those arrays have
// static storage.
const ProgramUsage& gameUsage() {
  // The values go by position, in the order ProgramUsage declares its fields. Most of them are
  // string_view, so two swapped texts would still compile. The 6 also makes the page's title line
  // say "Games", and it must agree with the qovlan(6) reference in the other manual.
  static const ProgramUsage usage{
      "qovlan",
      6,
      "[options]",
      "a one-on-one 3D fighting game with its meta game",
      "QOVLAN is a one-on-one 3D fighting game: fighters bought with coins, opponents unlocked by winning, "
      "injuries that heal in three hours, rewarded videos, notifications, training, and an older level mode "
      "with enemy waves. A battle is won by the side that first wins two rounds.\n\n"
      "Without options it opens a window on the main screen. With --headless it runs the same game without a "
      "window or sound, at fixed 1/60 s frames and a fixed seed, for tests, soak runs and benchmarks; --script, "
      "--bot and --trace drive it and show what it does.",
      "options",
      kGameRows,
      "",
      kGameSections,
  };
  return usage;
}

// What main in app/save_main.cpp prints for --help, -h and help, and where its usage errors send
// the reader. Lifetime and spans are as in gameUsage.
const ProgramUsage& saveToolUsage() {
  // The footer repeats the exit codes because formatHelp prints no sections; without it they would
  // stand in the manual alone.
  static const ProgramUsage usage{
      "qovlan-save",
      1,
      "COMMAND",
      "show, decode and encode QOVLAN's saved profile",
      "qovlan-save is the save inspector for players and support. It turns the profile the game stores (a Base64 "
      "text of an MS-NRBF stream) into JSON and back, and dumps any MS-NRBF stream as its object graph.",
      "commands",
      kSaveRows,
      "Exit status: 0 done, 1 bad input, 2 bad usage.",
      kSaveSections,
  };
  return usage;
}

}  // namespace qv::app
