#include "platform/headless/ads_headless.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/script.h"
#include "platform/settings.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace qv {
namespace {

ProcessValue<HeadlessAds*> gCurrent;

std::optional<AdFormat> formatFromName(std::string_view name, bool& known) {
  known = true;
  if (name.empty()) return std::nullopt;
  if (name == "banner") return AdFormat::Banner;
  if (name == "interstitial") return AdFormat::Interstitial;
  if (name == "rewarded") return AdFormat::Rewarded;
  known = false;
  return std::nullopt;
}

std::optional<HeadlessAds::FillMode> modeFromName(std::string_view name) {
  if (name == "auto") return HeadlessAds::FillMode::Auto;
  if (name == "fail") return HeadlessAds::FillMode::Fail;
  if (name == "chance") return HeadlessAds::FillMode::Chance;
  if (name == "manual") return HeadlessAds::FillMode::Manual;
  return std::nullopt;
}

}  // namespace

HeadlessAds::FillMode HeadlessAds::fillModeFrom(const Settings& settings) {
  const std::string name = settings.get("ads.headless_fill", "auto");
  if (auto mode = modeFromName(name)) return *mode;
  logWarning("Settings: ads.headless_fill must be auto, fail, chance or manual; using auto");
  return FillMode::Auto;
}

const char* HeadlessAds::fillModeName(FillMode mode) {
  switch (mode) {
    case FillMode::Auto: return "auto";
    case FillMode::Fail: return "fail";
    case FillMode::Chance: return "chance";
    case FillMode::Manual: return "manual";
  }
  return "auto";
}

double HeadlessAds::fillRateFrom(const Settings& settings) {
  return std::clamp(settings.getNumber("ads.fill_rate", 1), 0.0, 1.0);
}

HeadlessAds::HeadlessAds(Engine& engine, FillMode mode, double fillRate)
    : engine_(engine),
      network_(std::make_shared<AdNetwork>(AdNetwork::Options{.journal = true})),
      mode_(mode),
      fillRate_(fillRate) {
  installAdClient(network_);
  engine_.addSystem(*this, SystemPriority::Services);
  gCurrent = this;
}

HeadlessAds::~HeadlessAds() {
  if (gCurrent == this) gCurrent = nullptr;
  engine_.removeSystem(*this);
  uninstallAdClient(network_.get());
}

HeadlessAds* HeadlessAds::current() { return gCurrent; }

int HeadlessAds::answer(bool fill, std::optional<AdFormat> format, std::string_view unitId, const std::string& error) {
  int answered = 0;
  for (const AdNetwork::AdInfo& ad : network_->pendingLoads()) {
    if (format && ad.format != *format) continue;
    if (!unitId.empty() && ad.unitId != unitId) continue;
    if (network_->answerLoad(ad.id, fill, error)) ++answered;
  }
  settle();
  return answered;
}

int HeadlessAds::fill(std::optional<AdFormat> format, std::string_view unitId) {
  return answer(true, format, unitId, {});
}

int HeadlessAds::fail(std::optional<AdFormat> format, std::string_view unitId, const std::string& error) {
  return answer(false, format, unitId, error);
}

bool HeadlessAds::finish() {
  bool done = network_->earnReward();
  settle();
  return done;
}

bool HeadlessAds::close() {
  bool done = network_->closeFullScreen();
  settle();
  return done;
}

bool HeadlessAds::completeInitialize() {
  bool done = network_->completeInitialize();
  settle();
  return done;
}

void HeadlessAds::settle() {
  network_->flush();
  traceJournal();
}

void HeadlessAds::load(AdFormat format, const std::string& unitId) {
  std::shared_ptr<Ad> ad;
  switch (format) {
    case AdFormat::Banner: ad = network_->createBanner(unitId, AdSize::banner(), AdPosition::Bottom); break;
    case AdFormat::Interstitial: ad = network_->createInterstitial(unitId); break;
    case AdFormat::Rewarded: ad = network_->createRewarded(unitId); break;
  }
  ad->loadAd({});
  loaded_.push_back(std::move(ad));
  settle();
}

void HeadlessAds::beginFrame(Engine&) {
  network_->completeInitialize();
  if (mode_ != FillMode::Manual) {
    // Oldest first, so the draws of the chance mode come in the same order in every run.
    for (const AdNetwork::AdInfo& ad : network_->pendingLoads()) {
      const bool draws = mode_ == FillMode::Chance && !AdSampleUnits::isSample(ad.unitId) && fillRate_ > 0 &&
                         fillRate_ < 1;
      const bool fill = mode_ == FillMode::Auto ||
                        (mode_ == FillMode::Chance &&
                         (AdSampleUnits::isSample(ad.unitId) || AdNetwork::fillsAtRate(fillRate_)));
      network_->answerLoad(ad.id, fill, "No fill", draws);
    }
  }
  settle();
}

void HeadlessAds::render(Engine&) { traceJournal(); }

void HeadlessAds::traceJournal() {
  for (const AdNetwork::JournalEntry& entry : network_->takeJournal()) {
    TraceFields fields{{"event", entry.event}};
    if (entry.ad) {
      fields.emplace_back("format", std::string(adFormatName(entry.ad->format)));
      fields.emplace_back("unit", entry.ad->unitId);
      fields.emplace_back("ad", static_cast<std::int64_t>(entry.ad->id));
    }
    if (!entry.detail.empty()) fields.emplace_back(entry.event == "failed" ? "error" : "reason", entry.detail);
    trace::emit("ad", fields);
  }
}

void registerAdScript(ScriptRunner& runner) {
  runner.on("ad", [](Engine&, const ScriptEvent& ev) { runAdScriptEvent(ev); });
}

void runAdScriptEvent(const ScriptEvent& ev) {
  {
    const std::string where = " (script line " + std::to_string(ev.line) + ")";
    HeadlessAds* ads = HeadlessAds::current();
    if (!ads) {
      logWarning("Ad script: no headless ad network" + where);
      return;
    }
    const std::string action = ev.getString("action");
    bool known = true;
    std::optional<AdFormat> format = formatFromName(ev.getString("format"), known);
    if (!known) {
      logWarning("Ad script: unknown format \"" + ev.getString("format") + "\"" + where);
      return;
    }
    const std::string unit = ev.getString("unit");
    if (action == "fill") {
      if (ads->fill(format, unit) == 0) logWarning("Ad script: no load waits for an answer" + where);
    } else if (action == "fail") {
      if (ads->fail(format, unit, ev.getString("error", "No fill")) == 0)
        logWarning("Ad script: no load waits for an answer" + where);
    } else if (action == "finish" || action == "watch") {
      if (!ads->finish()) logWarning("Ad script: no rewarded video to finish" + where);
      if (action == "watch" && !ads->close()) logWarning("Ad script: no ad on screen to close" + where);
    } else if (action == "close") {
      if (!ads->close()) logWarning("Ad script: no ad on screen to close" + where);
    } else if (action == "mode") {
      if (auto mode = modeFromName(ev.getString("fill")))
        ads->setFillMode(*mode);
      else
        logWarning("Ad script: \"fill\" must be auto, fail, chance or manual" + where);
    } else if (action == "load") {
      if (!format) {
        logWarning("Ad script: \"load\" needs a \"format\"" + where);
        return;
      }
      ads->load(*format, unit.empty() ? "script-" + std::string(adFormatName(*format)) : unit);
    } else {
      logWarning("Ad script: unknown action \"" + action + "\"" + where);
    }
  }
}

}  // namespace qv
