// The ad network of headless runs and tests: the network's state machine with answers that the
// run decides (every load filled, every load failed, each one filled by chance from the game's
// seeded generator, or each one by a script or a test), full-screen ads that stay up until a
// script or a test closes them, and an "ad" trace line for everything that happens.
//
// Reports still arrive on the network's own thread, but every step here waits until they are
// delivered, so that what the game posts to the main thread runs in a known frame.
//
// Script kinds ({"frame": N, "kind": "ad", ...}):
//   "action": "fill"    answer the waiting loads with ads; "format" ("banner", "interstitial",
//                       "rewarded") and "unit" pick which ones (all when left out)
//   "action": "fail"    answer them with a failure; "error" gives its text ("No fill")
//   "action": "finish"  the rewarded video on screen ran to its end: its reward is reported
//   "action": "close"   the user closes the full-screen ad on screen
//   "action": "watch"   finish, then close
//   "action": "mode", "fill": "auto" | "fail" | "chance" | "manual"   how later loads are answered
//   "action": "load"    asks for an ad of "format" ("unit": "script-" + the format) and loads it,
//                       as the game's ad client would; for runs whose scenes load no ads
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/services/ads_network.h"
#include "platform/engine.h"

namespace qv {

class ScriptRunner;
struct ScriptEvent;
class Settings;

class HeadlessAds : public EngineSystem {
 public:
  /// How loads are answered at the start of the next frame: all filled, all failed, each filled
  /// at the fill rate (AdNetwork::fillsAtRate; the sample units always), or left waiting for
  /// fill() and fail().
  enum class FillMode { Auto, Fail, Chance, Manual };
  /// From the setting "ads.headless_fill" ("auto", "fail", "chance" or "manual"; auto when absent).
  static FillMode fillModeFrom(const Settings& settings);
  /// "auto", "fail", "chance" or "manual".
  static const char* fillModeName(FillMode mode);
  /// From the setting "ads.fill_rate" (0 … 1, clamped; 1 when absent).
  static double fillRateFrom(const Settings& settings);

  /// Makes the network, installs it as the process-wide ad client and joins the engine's frame.
  explicit HeadlessAds(Engine& engine, FillMode mode = FillMode::Auto, double fillRate = 1);
  /// Leaves the frame, uninstalls the client and stops the network's thread.
  ~HeadlessAds() override;
  HeadlessAds(const HeadlessAds&) = delete;
  HeadlessAds& operator=(const HeadlessAds&) = delete;

  /// The one that lives now (the script's target), or none.
  static HeadlessAds* current();

  AdNetwork& network() { return *network_; }
  FillMode fillMode() const { return mode_; }
  void setFillMode(FillMode mode) { mode_ = mode; }

  // Each of these waits until the reports it causes are delivered. -----------------------------
  /// Answers the waiting loads that match with ads; how many were answered.
  int fill(std::optional<AdFormat> format = {}, std::string_view unitId = {});
  int fail(std::optional<AdFormat> format = {}, std::string_view unitId = {}, const std::string& error = "No fill");
  /// The rewarded video on screen ran to its end; false when none is up or it was paid already.
  bool finish();
  /// Closes the full-screen ad on screen; false when none is up.
  bool close();
  /// Completes a waiting initialisation, then delivers; false when none waits.
  bool completeInitialize();
  /// Delivers every report that is due and writes the trace lines.
  void settle();

  /// The full-screen ad on screen.
  std::optional<AdNetwork::AdInfo> fullScreen() const { return network_->fullScreen(); }
  int loadRequests(std::string_view unitId) const { return network_->loadRequests(unitId); }
  /// Makes an ad of `format` for `unitId` and asks for a load; the ad is kept while this lives.
  void load(AdFormat format, const std::string& unitId);

  /// Step 1: completes a waiting initialisation, answers waiting loads by the mode, delivers.
  void beginFrame(Engine& engine) override;
  /// Step 7: the trace lines of what the frame did.
  void render(Engine& engine) override;

 private:
  int answer(bool fill, std::optional<AdFormat> format, std::string_view unitId, const std::string& error);
  void traceJournal();

  Engine& engine_;
  std::shared_ptr<AdNetwork> network_;
  FillMode mode_;
  double fillRate_;
  std::vector<std::shared_ptr<Ad>> loaded_;  // by load()
};

/// Handles the "ad" script kind above on the HeadlessAds that lives when an event runs.
void registerAdScript(ScriptRunner& runner);
/// Runs one event of the "ad" script kind (what registerAdScript's handler does).
void runAdScriptEvent(const ScriptEvent& event);

}  // namespace qv
