#include "app/runner.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>
#include <set>

#include "app/battle_recordings.h"
#include "app/replay_file.h"
#include "app/replay_player.h"
#include "app/replay_recorder.h"
#include "content/scenes/scenes.h"
#include "game/combat/units/combat_bot.h"
#include "game/combat/units/unit_links.h"
#include "game/state/game_state_manager.h"
#include "platform/audio.h"
#include "platform/desktop/ads_desktop.h"
#include "platform/desktop/audio_device.h"
#include "platform/core/content_cache.h"
#include "platform/core/job_queue.h"
#include "platform/desktop/sprites_svg.h"
#include "platform/desktop/startup_report.h"
#include "platform/desktop/text_ttf.h"
#include "platform/desktop/ui_input.h"
#include "platform/desktop/ui_painter.h"
#include "platform/headless/ads_headless.h"
#include "platform/headless/alert_script.h"
#include "platform/headless/audio_recorder.h"
#include "platform/headless/ui_alert.h"
#include "platform/ui.h"
#include "platform/capture.h"
#include "platform/desktop/analytics_files.h"
#include "platform/desktop/http_curl.h"
#include "platform/desktop/native_desktop.h"
#include "platform/desktop/sqlite_store.h"
#include "platform/services/memory_store.h"
#include "platform/desktop/sdl_input.h"
#include "platform/desktop/window.h"
#include "platform/headless/analytics_recorder.h"
#include "platform/headless/native_recorder.h"
#include "platform/headless/script_input.h"
#include "platform/headless/tap_script.h"
#include "platform/content_dir.h"
#include "platform/engine.h"
#include "platform/kvstore.h"
#include "platform/script.h"
#include "platform/settings.h"
#include "platform/singleton.h"
#include "platform/trace.h"
#include "platform/ui_system.h"

namespace qv::app {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;
// A signal handler can only reach a plain flag, so the registry resets it from outside.
const std::uint64_t kResetStopRequest = detail::registerReset([] { gStopRequested = 0; }, true);

void onStopSignal(int) { gStopRequested = 1; }

/// Turns Ctrl-C and a terminate signal into an orderly quit, so the store is flushed.
class StopSignalWatch : public EngineSystem {
 public:
  StopSignalWatch() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
  }
  ~StopSignalWatch() override {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
  }
  void beginFrame(Engine& engine) override {
    if (gStopRequested) engine.quit();
  }
};

// What the player sees when the saved game cannot be written; the log line says why.
constexpr const char* kUnsavedToast = "Progress is not being saved: the saved game cannot be written";

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "qovlan: %s\n", message.c_str());
  return code;
}

/// Battles are recorded in the window ("replay.battles": "window", the default), always ("on")
/// or never ("off").
bool recordsBattles(const Settings& settings, const Options& options) {
  const std::string mode = settings.get("replay.battles", "window");
  return mode == "on" || (mode == "window" && !options.headless);
}

}  // namespace

KvStore& installStore(Engine& engine, const std::string& dataDir, std::string* unwritable) {
  auto file = std::make_unique<SqliteStore>(dataDir);
  if (!file->unwritableReason().empty()) {
    // Said once, here; the run goes on with what could be read and saves nothing.
    logWarning("The saved game cannot be written (" + file->unwritableReason() +
               "); this run plays on without saving");
    if (unwritable) *unwritable = file->unwritableReason();
    return Singleton<KvStore>::emplace<MemoryStore>(file->values());
  }
  KvStore& store = *file;
  Singleton<KvStore>::set(std::move(file));
  engine.applicationPauseChanged.add([&store](bool paused) {
    if (paused) store.flush();
  });
  return store;
}

int runGame(const Options& options) {
  // A replay is read whole and checked before anything runs: a bad one plays nothing.
  std::string error;
  const bool replaying = !options.replayFile.empty();
  Replay replay;
  if (replaying && !readReplay(options.replayFile, replay, error)) return fail(2, error);

  // Settings: the build's file, then the command line's overrides (or the replay's). Every
  // override is checked before any is taken; naming a key twice is allowed, the last wins.
  Settings& settings = Settings::global();
  if (!settings.loadFile(contentDir() + "/settings.json", error)) return fail(2, "Settings: " + error);
  std::set<std::string> overridden;
  for (const auto& [key, value] : options.settings) {
    if (!settings.checkOverride(key, value, error)) return fail(2, error);
    if (!overridden.insert(key).second) logWarning("Settings: --setting " + key + " is given more than once; the last value stands");
  }
  if (replaying)
    for (const auto& [key, value] : replay.header.settings)
      if (!settings.checkOverride(key, value, error)) return fail(2, options.replayFile + ": " + error);
  for (const auto& [key, value] : options.settings) settings.set(key, value);
  if (replaying)
    for (const auto& [key, value] : replay.header.settings) settings.set(key, value);

  // A screenshot is of a given frame, so its frames are fixed and its run repeats like a
  // headless one. A replay steps each frame by the step it was recorded with.
  const bool screenshot = !options.screenshot.empty();
  const bool fixedFrames = options.headless || screenshot;
  auto clock = replaying     ? ReplayPlayer::clockFor(replay)
               : fixedFrames ? std::unique_ptr<Clock>(std::make_unique<FixedClock>())
                             : std::unique_ptr<Clock>(std::make_unique<SteadyClock>());
  Engine engine(std::move(clock));
  Random::global().setSeed(options.seed.value_or(fixedFrames ? 1 : std::random_device{}()));

  int traceSink = 0;
  if (options.trace) {
    trace::enable(std::cout, [&engine] { return engine.time().frameCount(); });
    traceSink = addLogSink([](LogLevel level, std::string_view text) {
      trace::emit("log", {{"level", std::string(logLevelName(level))}, {"text", std::string(text)}});
    });
  }
  struct TraceOff {
    int sink;
    ~TraceOff() {
      if (sink) removeLogSink(sink);
      trace::disable();
    }
  } traceOff{traceSink};
  engine.sceneLoaded.add([](const std::string& name) { trace::emit("scene", {{"name", name}}); });

  // The store lives in the data folder; every quit and every trip to the background flushes it.
  // A replay keeps its store in memory: what it plays never reaches the player's save.
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  std::string unwritable;
  KvStore& store = replaying ? Singleton<KvStore>::emplace<MemoryStore>() : installStore(engine, dataDir, &unwritable);
  // HTTP and analytics: libcurl and event files on the desktop; headless runs and replays stay
  // offline (so they repeat exactly) and keep analytics in memory. `curl` outlives every request.
  // The replay's game stands where the recording's stood: store, pair, battle, clocks.
  if (replaying) ReplayPlayer::applyHeader(engine, replay.header);
  const bool offline = options.headless || replaying;
  CurlGlobal curl;
  if (offline) {
    installHeadlessAnalytics();
  } else {
    installDesktopHttp();
    installDesktopAnalytics(dataDir);
  }
  auto nativeRun = offline ? installHeadlessNativeServices(engine, options.notificationIntent)
                           : installDesktopNativeServices(engine, options.notificationIntent);
  if (!unwritable.empty()) nativeRun->toast(kUnsavedToast);

  // The ad network stand-in reports on a thread of its own; it stops before the engine goes.
  std::unique_ptr<HeadlessAds> headlessAds;
  std::unique_ptr<DesktopAds> desktopAds;
  const bool desktopAdsWanted = replaying ? replay.header.ads == "desktop" : !options.headless;
  // A replay's stand-in answers loads from the file alone (a file of version 1: by its mode).
  const bool pinnedAds = replaying && replay.header.adServices;
  if (!desktopAdsWanted)
    headlessAds = std::make_unique<HeadlessAds>(
        engine, pinnedAds ? HeadlessAds::FillMode::Manual : HeadlessAds::fillModeFrom(settings),
        HeadlessAds::fillRateFrom(settings));
  else {
    DesktopAds::Options desktopOptions = DesktopAds::optionsFrom(settings);
    desktopOptions.answersFromReplay = pinnedAds;
    desktopAds = std::make_unique<DesktopAds>(engine, desktopOptions);
  }

  // The game state reaches the engine for its scene loads; the store is installed by now.
  Wux::GameStateManager::setEngine(&engine);
  // Sprites and sounds are made on worker threads and kept in the cache folder between runs.
  // The first frame waits for none of them, and they wait for it: the queue is held until it
  // is on screen, and what it drew goes first. The queue goes first when the game quits, so a
  // quit in the middle of loading only waits for the jobs already running.
  std::shared_ptr<JobQueue> jobs;
  const ContentCache cache(options.headless ? std::string() : temporaryCacheFolder());
  if (!options.headless) {
    jobs = std::make_shared<JobQueue>();
    jobs->hold();
  }
  // Sounds come from their recipes. Headless runs make no sound: their clips have the
  // recipes' lengths and play in silence. The desktop plays them on the audio device.
  AudioSystem& audio = AudioSystem::of(engine);
  int clips = 0;
  if (options.headless) {
    audio.loadClips(contentDir() + "/sounds", AudioSystem::ClipSamples::Silent);
    HeadlessAudio::install(engine);
  } else {
    clips = audio.streamClips(contentDir() + "/sounds", jobs, cache);
    SdlAudioOutput::install(engine);
  }

  content::registerAll(engine);
  const std::string firstScene = replaying ? replay.header.scene : options.scene;
  if (!engine.hasScene(firstScene)) return fail(2, "unknown scene \"" + firstScene + "\"");

  ScriptRunner script;
  registerScriptInput(script);
  registerAlertScript(script);
  registerAdScript(script);
  if (!options.scriptFile.empty()) {
    if (!script.loadFile(options.scriptFile, error)) return fail(2, error);
    engine.addSystem(script, SystemPriority::Script);
  }
  if (replaying) {
    if (!script.load(replay.text, error)) return fail(2, "replay " + options.replayFile + ": " + error);
    engine.addSystem(script, SystemPriority::Script);
  }
  StopSignalWatch stopWatch;
  engine.addSystem(stopWatch, SystemPriority::Platform);

  // The UI builds its draw list at the render step, before the window draws it.
  UiSystem ui(engine);
  engine.addSystem(ui, SystemPriority::UI);
  registerTapScript(script, ui);
  // The replay takes over the input kinds of the script and joins the frame before the window.
  std::unique_ptr<ReplayPlayer> player;
  AdNetwork* adNetwork = headlessAds ? &headlessAds->network() : &desktopAds->network();
  if (replaying) player = std::make_unique<ReplayPlayer>(engine, ui, script, replay, adNetwork);
  if (options.headless) {
    addSpriteFiles(engine.resources(), contentDir() + "/sprites");
    installRecordingAlert();
  }

  std::unique_ptr<DesktopWindow> window;
  std::unique_ptr<TtfText> text;
  std::unique_ptr<SpriteTextures> sprites;
  std::unique_ptr<UiPainter> painter;
  std::unique_ptr<StartupReport> startupReport;
  if (!options.headless) {
    // A screenshot needs no display: SDL's offscreen driver draws with EGL alone.
    if (screenshot && !DesktopWindow::displayAvailable()) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    DesktopWindow::Options windowOptions = DesktopWindow::optionsFrom(settings);
    if (screenshot) {
      // A picture of a given frame: as fast as it draws.
      windowOptions.vsync = false;
      windowOptions.maxFps = 0;
      windowOptions.redrawOnChange = false;
    }
    window = std::make_unique<DesktopWindow>();
    if (!DesktopWindow::displayAvailable() ||
        !window->open(settings.get("app.product_name", "QOVLAN"), windowOptions, error)) {
      if (error.empty()) error = "no display found";
      return fail(1, error + ": run `qovlan --headless`, or start it under `xvfb-run -a`");
    }
    // A replay plays its own input; the window's keys and mouse stay out of it.
    if (!replaying) {
      window->addEventListener(feedSdlInput);
      window->addEventListener([&ui](Engine&, const SDL_Event& event) { feedUiEvent(ui, event); });
    }
    openSdlControllers();
    text = std::make_unique<TtfText>();
    ui.setTextMetrics(text.get());
    sprites = std::make_unique<SpriteTextures>();
    // Sprites are drawn at the size of the 1280×720 canvas scaled to the window: rasterised at
    // that scale (twice at most) they are as sharp as they can be, and a 720-line window holds a
    // quarter of the pixels that twice the size would.
    int drawW = 0, drawH = 0;
    window->drawableSize(drawW, drawH);
    sprites->start(engine.resources(), contentDir() + "/sprites", jobs, cache,
                   std::clamp(static_cast<float>(drawH) / 720.0f, 1.0f, 2.0f));
    // A picture of a given frame must not depend on how fast the workers were.
    if (screenshot) sprites->finishAll();
    painter = std::make_unique<UiPainter>(*text);
    if (!painter->init(error)) return fail(1, "cannot draw the interface: " + error);
    // The interface changes when its draw list does, and when a sprite on it gets its pixels;
    // what changed is found by comparing the list with the one painted last.
    window->renderer().addOverlay(
        [&ui, p = painter.get(), s = sprites.get()](int w, int h) {
          s->wantDrawn(ui.drawList());
          p->paint(ui.drawList(), w, h);
        },
        0, [&ui, s = sprites.get()] { return ui.drawListRevision() + s->finished(); },
        [&ui, p = painter.get()](int w, int h, PixelBox& out) { return p->damage(ui.drawList(), w, h, out); });
    syncUiScreen(ui, window->sdlWindow());
    engine.addSystem(*window, SystemPriority::Window);
    // After the window: uploads come after the last frame was shown.
    engine.addSystem(*sprites, SystemPriority::Window);
    startupReport = std::make_unique<StartupReport>(
        [s = sprites.get(), &audio] { return s->pending() + audio.pendingClips(); },
        [s = sprites.get(), &audio, clips] {
          return std::to_string(s->loaded()) + " sprites (" + std::to_string(s->fromCache()) + " from the cache) and " +
                 std::to_string(clips) + " sounds (" + std::to_string(audio.clipsFromCache()) +
                 " from the cache), longest upload " + std::to_string(static_cast<int>(s->longestUpload() * 1000 + 0.5)) +
                 " ms,";
        },
        [&jobs] {
          if (jobs) jobs->release();
        });
    engine.addSystem(*startupReport, SystemPriority::Window);
    window->holdPartialRedrawsWhile([s = sprites.get()] { return s->pending() > 0; });
  }

  // The bot takes the player's fighter of every scene that has one.
  if (options.bot)
    engine.sceneLoaded.add([&engine](const std::string&) {
      for (GameObject* player : engine.findObjectsWithTag("Player"))
        if (player->getComponent<PlayerUnitLink>() && !player->getComponent<CombatBot>()) player->addComponent<CombatBot>();
    });
  // Recording: a whole run with --record; in the window, every battle on its own.
  ReplayRecorder recorder(engine, ui, options.scriptFile.empty() ? nullptr : &script);
  if (!replaying) recorder.hearAds(adNetwork);
  std::unique_ptr<BattleRecordings> battles;
  if (!options.recordFile.empty()) {
    ReplayHeader header = ReplayRecorder::headerNow(engine, ui, firstScene, desktopAdsWanted);
    if (!recorder.start(options.recordFile, header, error)) return fail(1, error);
  } else if (recordsBattles(settings, options) && !replaying && !screenshot) {
    battles = std::make_unique<BattleRecordings>(engine, ui, recorder, dataDir + "/replays", desktopAdsWanted);
  }

  if (player) player->beforeFirstFrame();
  engine.loadScene(firstScene);
  engine.run(options.frames);
  jobs.reset();
  battles.reset();
  recorder.stop();
  engine.shutdown();
  store.flush();
  if (screenshot) {
    // The last frame is drawn and not yet shown: that is what the picture is of.
    RgbImage shot;
    if (!captureScreen(shot)) return fail(1, "cannot read the screen");
    if (!writePng(shot, options.screenshot, error)) return fail(1, error);
  }
  return 0;
}

}  // namespace qv::app
