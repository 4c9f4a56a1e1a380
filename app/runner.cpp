#include "app/runner.h"

#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <random>

#include "content/scenes/scenes.h"
#include "platform/desktop/sqlite_store.h"
#include "platform/desktop/sdl_input.h"
#include "platform/desktop/window.h"
#include "platform/headless/script_input.h"
#include "platform/engine.h"
#include "platform/kvstore.h"
#include "platform/script.h"
#include "platform/settings.h"
#include "platform/trace.h"

namespace qv::app {
namespace {

volatile std::sig_atomic_t gStopRequested = 0;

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

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "qovlan: %s\n", message.c_str());
  return code;
}

}  // namespace

std::string contentDir() {
  if (const char* dir = std::getenv("QOVLAN_CONTENT_DIR")) return dir;
  return QOVLAN_CONTENT_DIR;
}

KvStore& installStore(Engine& engine, const std::string& dataDir) {
  KvStore& store = Singleton<KvStore>::emplace<SqliteStore>(dataDir);
  engine.applicationPauseChanged.add([&store](bool paused) {
    if (paused) store.flush();
  });
  return store;
}

int runGame(const Options& options) {
  // Settings: the build's file, then the command line's overrides.
  Settings& settings = Settings::global();
  std::string error;
  if (!settings.loadFile(contentDir() + "/settings.json", error)) logWarning("Settings: " + error);
  for (const auto& [key, value] : options.settings) settings.set(key, value);

  auto clock = options.headless ? std::unique_ptr<Clock>(std::make_unique<FixedClock>())
                                : std::unique_ptr<Clock>(std::make_unique<SteadyClock>());
  Engine engine(std::move(clock));
  Random::global().setSeed(options.seed.value_or(options.headless ? 1 : std::random_device{}()));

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
  const std::string dataDir = options.dataDir.empty() ? defaultDataDir() : options.dataDir;
  KvStore& store = installStore(engine, dataDir);

  content::registerAll(engine);
  if (!engine.hasScene(options.scene)) return fail(2, "unknown scene \"" + options.scene + "\"");

  ScriptRunner script;
  registerScriptInput(script);
  if (!options.scriptFile.empty()) {
    if (!script.loadFile(options.scriptFile, error)) return fail(2, error);
    engine.addSystem(script);
  }
  StopSignalWatch stopWatch;
  engine.addSystem(stopWatch);

  std::unique_ptr<DesktopWindow> window;
  if (!options.headless) {
    window = std::make_unique<DesktopWindow>();
    if (!DesktopWindow::displayAvailable() || !window->open(settings.get("app.product_name", "QOVLAN"), error)) {
      if (error.empty()) error = "no display found";
      return fail(1, error + ": run `qovlan --headless`, or start it under `xvfb-run -a`");
    }
    window->addEventListener(feedSdlInput);
    openSdlControllers();
    engine.addSystem(*window);
  }

  engine.loadScene(options.scene);
  engine.run(options.frames);
  store.flush();
  return 0;
}

}  // namespace qv::app
