/*
 * Reads roster files into player and enemy lists and checks how strictly each field is judged. The
 * shipped roster is read with its sprites and templates registered, while small handwritten files
 * cover the failures. Problems fall into two groups: a structural fault refuses the whole file and
 * fills the error text, whereas a missing picture, a missing template or an odd price only logs a
 * warning and keeps the entry. The last test goes through the component that holds the lists, to
 * show that a refused file leaves them untouched.
 */
#include "game/state/roster_file.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "content/templates/content_folder.h"
#include "content/templates/roster_templates.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace qv::test {
namespace {

class RosterFileTest : public EngineTest {
 protected:
  // An entry's moves file must exist beside the roster, so an empty one is provided here;
  // otherwise the moves check would refuse entries meant to pass.
  RosterFileTest() { std::ofstream(dir.path() + "/moves.json") << "{}"; }
  std::string write(const std::string& text) {
    // The same path is used on each call, so a later text replaces the earlier one.
    const std::string path = dir.path() + "/roster.json";
    std::ofstream(path) << text;
    return path;
  }
  TempDir dir;
};

TEST_F(RosterFileTest, TheGamesRosterHoldsSixFightersAndEightOpponentsInUnlockOrder) {
  // Sprites and templates are registered before reading, because names are looked up during the
  // read. Without them the entries would draw warnings and hold null pictures, which the checks
  // below dereference.
  addSpriteFiles(engine.resources(), content::contentFolder() + "/sprites");
  content::registerRosterTemplates(engine);
  LogCapture log;
  std::string error;
  auto roster = Wux::readRosterFile(content::contentFolder() + "/roster.json", engine, error);
  ASSERT_TRUE(roster) << error;
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
  ASSERT_EQ(roster->players.size(), 6u);
  ASSERT_EQ(roster->enemies.size(), 8u);
  std::vector<std::string> prices;
  for (size_t i = 0; i < roster->enemies.size(); ++i) {
    const Wux::CharacterModel& c = roster->enemies[i];
    // Ids count from 1 while the list counts from 0, so the entry at index 0 is opponent 1.
    EXPECT_EQ(c.charId, static_cast<int>(i) + 1);  // the unlock order is the id order
    EXPECT_EQ(c.prefab, content::opponentTemplateName(c.charId));
    EXPECT_EQ(c.image->name, "portrait-opponent-" + std::to_string(c.charId));
    EXPECT_EQ(c.icon->name, "icon-opponent-" + std::to_string(c.charId));
    prices.push_back(c.price);
  }
  EXPECT_THAT(prices, ::testing::ElementsAre("0", "150", "250", "340", "450", "600", "800", "1000"));
  EXPECT_EQ(roster->players[0].name, "Kai");
  EXPECT_EQ(roster->players[5].price, "1200");
  EXPECT_EQ(roster->players[2].prefab, "Fighter3");
}

TEST_F(RosterFileTest, ABadFileIsRefusedNamingTheFileAndTheField) {
  // A complete entry; used twice in one list below, it is refused solely for repeating its id.
  const std::string good =
      R"({"charId": 1, "name": "A", "price": "10", "image": "p", "icon": "i", "prefab": "F1", "moves": "moves.json"})";
  struct Case {
    std::string text;
    std::string field;
  };
  // Each text breaks one rule, and the error must name the exact spot. For example, the repeated
  // entry is reported at enemies[1], the second place id 1 appears. Type matters as well: the
  // price "10" is accepted as text, but the number 10 is refused.
  const std::vector<Case> cases = {
      {"[]", "not a JSON object"},
      {"{\"players\": [], \"players\": []}", "key \"players\" twice"},
      {R"({"enemies": []})", "players: missing"},
      {R"({"players": {}, "enemies": []})", "players: not a list"},
      {R"({"players": [7], "enemies": []})", "players[0]: not an object"},
      {R"({"players": [{"name": "A"}], "enemies": []})", "players[0].charId: missing"},
      {R"({"players": [{"charId": 0}], "enemies": []})", "players[0].charId: not a whole number from 1 up"},
      {R"({"players": [{"charId": 1, "name": "A", "price": 10}], "enemies": []})", "players[0].price: not a text"},
      {R"({"players": [], "enemies": [)" + good + "," + good + "]}", "enemies[1].charId: id 1 twice"},
      {R"({"players": [{"charId": 2, "name": "A", "price": "1", "image": "p", "icon": "i", "prefab": "F", "moves": "none.json"}], "enemies": []})",
       "players[0].moves: no file none.json"},
      {"{\"players\": [", "parse error"},
  };
  for (const Case& c : cases) {
    const std::string path = write(c.text);
    std::string error;
    EXPECT_FALSE(Wux::readRosterFile(path, engine, error)) << c.text;
    // The full path is expected in every message, including parse errors, so a reader knows which
    // file to open.
    EXPECT_THAT(error, ::testing::HasSubstr(path)) << c.text;
    EXPECT_THAT(error, ::testing::HasSubstr(c.field)) << c.text;
  }
  std::string error;
  EXPECT_FALSE(Wux::readRosterFile(dir.path() + "/missing.json", engine, error));
  EXPECT_THAT(error, ::testing::HasSubstr("missing.json: cannot be read"));
}

TEST_F(RosterFileTest, WhatOnlyShowsOnScreenIsAWarningAndTheEntryIsKept) {
  const std::string path = write(
      R"({"players": [{"charId": 3, "name": "A", "price": "99999", "image": "nope", "icon": "nope", "prefab": "Nope", "moves": "moves.json"}], "enemies": []})");
  LogCapture log;
  std::string error;
  auto roster = Wux::readRosterFile(path, engine, error);
  ASSERT_TRUE(roster) << error;
  ASSERT_EQ(roster->players.size(), 1u);
  // The price stays exactly as written; the warning does not replace it.
  EXPECT_EQ(roster->players[0].price, "99999");
  // An unknown sprite name leaves a null pointer in a kept entry, so code that draws a portrait
  // has to allow for that.
  EXPECT_EQ(roster->players[0].image, nullptr);
  EXPECT_TRUE(log.hasContaining(LogLevel::Warning, "players[0].price: \"99999\" is not a whole number"));
  EXPECT_TRUE(log.hasContaining(LogLevel::Warning, "players[0].image: no sprite named \"nope\""));
  EXPECT_TRUE(log.hasContaining(LogLevel::Warning, "players[0].prefab: no template named \"Nope\""));
}

TEST_F(RosterFileTest, CharactersKeepTheirListsWhenTheFileIsBad) {
  auto& characters = engine.createObject("Characters").addComponent<Wux::Characters>();
  // A single placeholder entry makes it visible if loading clears or replaces the list before the
  // file has proved good.
  characters.players.push_back(Wux::CharacterModel{});
  LogCapture log;
  EXPECT_FALSE(characters.loadRoster(write("{}")));
  EXPECT_TRUE(log.hasContaining(LogLevel::Error, "roster.json: players: missing"));
  EXPECT_EQ(characters.players.size(), 1u);
}

}  // namespace
}  // namespace qv::test
