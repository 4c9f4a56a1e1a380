/*
 * Drives the levelled stamina and health values and the ad switches through the ways they can
 * change: defaults, stored values, typed setters, and properties set by name from a remote
 * document. An in-memory key-value store is the shared state, so a test can seed it before a
 * manager starts and inspect it afterwards. Order matters throughout: stored values load during
 * the first frame, and a document is applied on top of them. A second manager started on the same
 * store stands for the next run of the game.
 */
#include "game/state/remote_param_manager.h"

#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/services/loopback_http.h"
#include "platform/services/memory_store.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/settings.h"
#include "support/engine_fixture.h"
#include "support/log_capture.h"

namespace qv::test {
namespace {

using Wux::RemoteParamManager;
using Stat = RemoteParamManager::Stat;

class RemoteParamManagerTest : public EngineTest {
 protected:
  // The store is installed in the constructor, before a test body can start a manager, so whatever
  // the manager loads or mirrors goes through an object the test can inspect.
  RemoteParamManagerTest() : store(Singleton<KvStore>::emplace<MemoryStore>()) {}

  /// A new scene's manager, started: the load sequence has run.
  RemoteParamManager& startManager() {
    // Each call adds another object and leaves earlier ones alone, so a test may hold two started
    // managers over one store.
    auto& manager = engine.createObject("RemoteParams").addComponent<RemoteParamManager>();
    // Without this frame the component exists but has neither loaded its values nor published
    // itself.
    frames(1);
    return manager;
  }

  MemoryStore& store;
};

TEST_F(RemoteParamManagerTest, FreshInstallHasTheBuiltInDefaultsAndTheStoredSwitchesOn) {
  auto& m = startManager();
  struct Cell {
    int level;
    int pStamina, pHealth, eStamina, eHealth;
  };
  // Sampled rather than exhaustive rows. Player stamina is 200 in each of them, while the other
  // three columns climb: at level 4 the enemy has 150 stamina and 100 health, at level 7 it has
  // 200 and 145.
  for (const Cell& c : {Cell{1, 200, 100, 130, 80}, Cell{4, 200, 100, 150, 100}, Cell{7, 200, 125, 200, 145},
                        Cell{10, 200, 145, 200, 170}, Cell{13, 200, 155, 200, 195}, Cell{15, 200, 170, 200, 220}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(m.value(Stat::PlayerStamina, c.level), c.pStamina);
    EXPECT_EQ(m.value(Stat::PlayerHealth, c.level), c.pHealth);
    EXPECT_EQ(m.value(Stat::EnemyStamina, c.level), c.eStamina);
    EXPECT_EQ(m.value(Stat::EnemyHealth, c.level), c.eHealth);
  }
  // The named accessors must agree with the table lookup: 125 is also the player health in the
  // level 7 row. The next two fall between sampled rows, such as 85 at enemy level 2, between 80
  // at level 1 and 100 at level 4.
  EXPECT_EQ(m.p_level_7_health(), 125);
  EXPECT_EQ(m.e_level_2_health(), 85);
  EXPECT_EQ(m.e_level_6_stamina(), 180);
  // These two switches are stored inverted, so an empty store has to read as on.
  EXPECT_TRUE(m.isVantroAdsOn());
  EXPECT_TRUE(m.isChartboostOn());
  EXPECT_FALSE(m.isAdmobOn());
  EXPECT_FALSE(store.hasUnflushedChanges());  // loading writes nothing
}

TEST_F(RemoteParamManagerTest, StoredValuesComeBackAndAStoredZeroMeansTheDefault) {
  store.setInt("e_level_7_health", 300);
  // Zero cannot be used to store a real value: it loads as the built-in 200.
  store.setInt("p_level_15_stamina", 0);
  store.setInt("e_level_1_stamina", -20);  // a negative value is kept
  store.setString("p_level_2_health", "150");  // not an int: as if absent
  // The stored number means off, so 1 here makes isVantroAdsOn() false.
  store.setInt("vantroad", 1);
  store.setInt("chartboost", 2);  // only 1 means off

  auto& m = startManager();

  EXPECT_EQ(m.e_level_7_health(), 300);
  EXPECT_EQ(m.p_level_15_stamina(), 200);
  EXPECT_EQ(m.e_level_1_stamina(), -20);
  EXPECT_EQ(m.p_level_2_health(), 100);
  EXPECT_FALSE(m.isVantroAdsOn());
  EXPECT_TRUE(m.isChartboostOn());
}

TEST_F(RemoteParamManagerTest, PublishesItselfOnlyOnceItsSceneStarted) {
  EXPECT_EQ(RemoteParamManager::instance(), nullptr);
  auto& object = engine.createObject("RemoteParams");
  // Adding the component is not enough to publish it; code that runs before the first frame still
  // sees a null instance.
  auto& m = object.addComponent<RemoteParamManager>();
  EXPECT_EQ(RemoteParamManager::instance(), nullptr);
  frames(1);
  EXPECT_EQ(RemoteParamManager::instance(), &m);
  // Destruction is followed by a frame before the check, and the pointer must then be null, not
  // left at the dead component.
  engine.destroy(object);
  frames(1);
  EXPECT_EQ(RemoteParamManager::instance(), nullptr);
}

TEST_F(RemoteParamManagerTest, SettersMirrorIntoTheStoreWithoutAFlushAndTheSwitchesInverted) {
  auto& m = startManager();
  LogCapture logs;
  // Taken after the start, so that the comparison at the end counts only what the setters cause.
  const size_t flushes = store.flushCount();

  m.e_level_7_health(300);
  m.p_level_3_stamina(0);
  // Switches are mirrored inverted: false is stored as 1, and the true given to Chartboost below
  // is stored as 0.
  m.isVantroAdsOn(false);
  m.isChartboostOn(true);
  // This switch lives in the field only. No key is written for it, which is why the next manager
  // reads false again.
  m.isAdmobOn(true);

  EXPECT_EQ(m.e_level_7_health(), 300);
  EXPECT_EQ(m.p_level_3_stamina(), 0);  // in the field until the next start
  EXPECT_EQ(store.getInt("e_level_7_health", -1), 300);
  EXPECT_EQ(store.getInt("p_level_3_stamina", -1), 0);
  EXPECT_EQ(store.getInt("vantroad", -1), 1);
  EXPECT_TRUE(logs.has(LogLevel::Debug, "vantroad: 1"));
  EXPECT_EQ(store.getInt("chartboost", -1), 0);
  EXPECT_TRUE(m.isAdmobOn());
  EXPECT_FALSE(store.hasKey("isAdmobOn"));
  EXPECT_EQ(store.flushCount(), flushes);

  // The next start: a remote 0 comes back as the default, the switch as off.
  auto& next = startManager();
  // Both managers share the one in-memory store, so the mirrored values are visible here although
  // nothing was flushed.
  EXPECT_EQ(next.e_level_7_health(), 300);
  EXPECT_EQ(next.p_level_3_stamina(), 200);
  EXPECT_FALSE(next.isVantroAdsOn());
  EXPECT_TRUE(next.isChartboostOn());
  EXPECT_FALSE(next.isAdmobOn());
}

TEST_F(RemoteParamManagerTest, PropertyNamesAndValueTypesAreChecked) {
  auto& m = startManager();
  using R = RemoteApplyResult;
  struct Case {
    const char* name;
    RemoteValue value;
    R result;
  };
  // Names must match exactly: levels outside the range, a padded "07" and a leading underscore are
  // unknown. Types are not converted either: text, a fraction and a boolean are refused for an
  // integer property, and an integer is refused for a switch. The value 1 << 40 needs more than 32
  // bits; cut down to an int it would become 0, so it has to be refused, not narrowed.
  const Case cases[] = {
      {"e_level_7_health", std::int64_t{310}, R::Applied},
      {"p_level_15_stamina", std::int64_t{-4}, R::Applied},
      {"isChartboostOn", false, R::Applied},
      {"p_level_16_health", std::int64_t{1}, R::UnknownName},
      {"p_level_0_health", std::int64_t{1}, R::UnknownName},
      {"p_level_07_health", std::int64_t{1}, R::UnknownName},
      {"x_level_1_health", std::int64_t{1}, R::UnknownName},
      {"p_level_1_speed", std::int64_t{1}, R::UnknownName},
      {"_p_level_1_health", std::int64_t{1}, R::UnknownName},
      {"p_level_1_health", std::string("120"), R::WrongType},
      {"p_level_1_health", 120.5, R::WrongType},
      {"p_level_1_health", true, R::WrongType},
      {"p_level_1_health", std::int64_t{1} << 40, R::WrongType},
      {"isAdmobOn", std::int64_t{1}, R::WrongType},
  };
  // One manager takes the cases in order, so the checks below see the combined effect of applied
  // and refused ones.
  for (const Case& c : cases) EXPECT_EQ(m.setRemoteProperty(c.name, c.value), c.result) << c.name;
  EXPECT_EQ(m.e_level_7_health(), 310);
  EXPECT_EQ(m.p_level_15_stamina(), -4);
  EXPECT_FALSE(m.isChartboostOn());
  // Four wrongly typed values were aimed at this property, and the default must have survived all
  // of them.
  EXPECT_EQ(m.p_level_1_health(), 100);
}

// ---------------------------------------------------------------------------------------------
// The remote-settings binding

class RemoteSettingsTest : public RemoteParamManagerTest {
 protected:
  /// The manager and the binding on one object, as a scene sets them up.
  RemoteParamManager& startScene(const std::string& source) {
    auto& object = engine.createObject("RemoteParams");
    auto& manager = object.addComponent<RemoteParamManager>();
    // Overwritten by each call, so pending() in a test refers to the scene started last.
    binding = &object.addComponent<RemoteSettings>();
    // Set before the frame runs, because the binding starts its work from this source during that
    // frame.
    binding->source = source;
    frames(1);
    return manager;
  }

  std::string writeDocument(const std::string& text) {
    // The process id keeps parallel test runs apart, and the space in the name gives the file URL
    // test something to escape.
    path = std::filesystem::temp_directory_path() / ("qv-remote-" + std::to_string(::getpid()) + " doc.json");
    // The temporary stream closes at the end of this statement, so the text is completely written
    // before a scene reads it. A second call in the same test replaces the first document.
    std::ofstream(path) << text;
    return path.string();
  }
  ~RemoteSettingsTest() override {
    // The path stays empty in tests that wrote no document.
    if (!path.empty()) std::filesystem::remove(path);
  }

  RemoteSettings* binding = nullptr;
  std::filesystem::path path;
  LogCapture logs;
};

TEST_F(RemoteSettingsTest, AFileDocumentIsAppliedByNameAfterTheStoredValuesLoaded) {
  store.setInt("e_level_7_health", 150);
  // The two raw strings join into one object. Its unknown name, its text where a number belongs
  // and its null are each reported and skipped without stopping the good entries around them.
  const std::string file = writeDocument(
      R"({"e_level_7_health": 300, "isVantroAdsOn": false, "isAdmobOn": true, "coins": 1000,)"
      R"( "p_level_1_stamina": "high", "p_level_2_stamina": null})");

  auto& m = startScene(file);

  EXPECT_EQ(m.e_level_7_health(), 300);  // the remote value, not the stored one
  // A remote value goes through the same mirroring as a setter call, so it replaces the stored 150
  // and outlives this run.
  EXPECT_EQ(store.getInt("e_level_7_health"), 300);
  EXPECT_FALSE(m.isVantroAdsOn());
  EXPECT_EQ(store.getInt("vantroad"), 1);
  EXPECT_TRUE(m.isAdmobOn());
  EXPECT_EQ(m.p_level_1_stamina(), 200);
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Remote settings: no property is named \"coins\"; ignored"));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Remote settings: the value of \"p_level_1_stamina\" has the wrong type; ignored"));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Remote settings: the value of \"p_level_2_stamina\" has the wrong type; ignored"));
  // A file is read within the first frame, so no pumping is needed here, unlike with HTTP.
  EXPECT_FALSE(binding->pending());
}

TEST_F(RemoteSettingsTest, TheSourceComesFromTheSettingAndMayBeAFileUrl) {
  const std::string file = writeDocument(R"({"p_level_4_health": 111})");
  std::string url = "file://";
  // Only the space needs escaping in this path. The path begins with a slash, so the URL has three
  // in a row and an empty host.
  for (char c : file) url += c == ' ' ? std::string("%20") : std::string(1, c);
  Settings::global().set("remote_config.url", url);

  // An empty source on the component makes the binding fall back to the setting.
  EXPECT_EQ(startScene("").p_level_4_health(), 111);
}

TEST_F(RemoteSettingsTest, AnHttpDocumentIsAppliedWhenItArrives) {
  installLoopbackHttp();
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/remote.json", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"({"e_level_15_health": 260, "isChartboostOn": false})", "application/json");
    });
    s.Get("/gone.json", [](const httplib::Request&, httplib::Response& r) { r.status = 404; });
  });

  auto& m = startScene(server.url("/remote.json"));
  // The answer arrives some frames later. The assertion stops the test on a timeout, so the values
  // below are not read too early.
  ASSERT_TRUE(pumpUntil([&] { return !binding->pending(); }, [this] { frames(1); }));
  EXPECT_EQ(m.e_level_15_health(), 260);
  EXPECT_FALSE(m.isChartboostOn());

  // The first document left 260 in the store, so this new manager starts with it, and the 404 must
  // not disturb it.
  auto& stale = startScene(server.url("/gone.json"));
  ASSERT_TRUE(pumpUntil([&] { return !binding->pending(); }, [this] { frames(1); }));
  EXPECT_TRUE(logs.has(LogLevel::Warning, "Remote settings: the fetch answered HTTP 404; the stored values stand"));
  EXPECT_EQ(stale.e_level_15_health(), 260);  // last known value, from the store
}

TEST_F(RemoteSettingsTest, UnusableSourcesLeaveTheStoredValues) {
  store.setInt("p_level_9_health", 99);
  struct Case {
    std::string source;
    const char* line;
  };
  // An array that mentions a real property next to a 1: if its elements were applied as a pair,
  // the stored 99 would turn into 1.
  const std::string notObject = writeDocument(R"(["p_level_9_health", 1])");
  for (const Case& c : {Case{notObject, "Remote settings: the document is not a JSON object; nothing applied"},
                        Case{"/no/such/remote.json", "Remote settings: cannot read /no/such/remote.json; the stored values stand"},
                        Case{"ftp://host/remote.json", "Remote settings: the source is neither an http(s) URL nor a file; nothing fetched"}}) {
    SCOPED_TRACE(c.source);
    // Cleared for each source, so a warning from an earlier case cannot satisfy this one.
    logs.clear();
    EXPECT_EQ(startScene(c.source).p_level_9_health(), 99);
    EXPECT_TRUE(logs.has(LogLevel::Warning, c.line));
  }
  logs.clear();
  EXPECT_EQ(startScene("").p_level_9_health(), 99);  // no source at all: quiet
  EXPECT_EQ(logs.count(LogLevel::Warning), 0u);
}

// An empty result means the text does not name a local file. Escapes are decoded and a localhost
// part is dropped, while another host or scheme is refused.
TEST(RemoteConfigFilePath, AcceptsPlainPathsAndLocalFileUrlsOnly) {
  EXPECT_EQ(remoteConfigFilePath("/etc/remote.json"), "/etc/remote.json");
  EXPECT_EQ(remoteConfigFilePath("content/remote.json"), "content/remote.json");
  EXPECT_EQ(remoteConfigFilePath("file:///tmp/a%20b.json"), "/tmp/a b.json");
  EXPECT_EQ(remoteConfigFilePath("file://localhost/tmp/a.json"), "/tmp/a.json");
  EXPECT_EQ(remoteConfigFilePath("file://otherhost/tmp/a.json"), std::nullopt);
  EXPECT_EQ(remoteConfigFilePath("https://host/a.json"), std::nullopt);
}

}  // namespace
}  // namespace qv::test
