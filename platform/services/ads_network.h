// The ad network's state machine, shared by the desktop stand-in and the headless double: the
// ad objects and their states, answers to load requests, the full-screen ad on screen, and the
// network's own thread, which delivers every report to the ads' listeners.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ads.h"

namespace qv {

class AdNetwork final : public AdClient {
 public:
  struct Options {
    /// Answer initialisation and loads by itself after `loadDelay` seconds, filling with the
    /// chance `fillRate` (the sample units always fill). The chance is drawn when the load is
    /// asked for (fillsAtRate). Without it they wait for completeInitialize() and answerLoad().
    bool autoAnswer = false;
    double loadDelay = 0;
    double fillRate = 1;
    /// Keep a journal of what happened (takeJournal), for the trace.
    bool journal = false;
    /// The thread delivers only while the backend waits in flush(): answers that came due and
    /// reports land at a point of the main thread's frame, not at any moment.
    bool heldDelivery = false;
    /// Without autoAnswer, still draw the fill chance when a load is asked for, as autoAnswer
    /// does (a replay answers from its file and keeps the game's generator in step).
    bool drawsOnLoad = false;
  };

  /// One ad object as the network sees it.
  struct AdInfo {
    std::uint64_t id = 0;
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    AdState state = AdState::Created;
    bool visible = false;  // banners: shown by the game
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool rewardEarned = false;  // the rewarded ad on screen ran to its end
  };

  /// Something that happened: "initialize", "initialized", "load", "loaded", "failed", "show",
  /// "hide", "reward", "closed", "refused".
  struct JournalEntry {
    std::string event;
    std::optional<AdInfo> ad;
    std::string detail;  // a failure's text, a refusal's reason
  };

  /// Whether a load is filled at the chance `fillRate`, drawn from the game's seeded generator
  /// so that a run with a seed repeats; a rate of 0 or 1 draws nothing. Loads are asked for on
  /// the main thread, which owns the generator.
  static bool fillsAtRate(double fillRate);

  explicit AdNetwork(Options options);
  /// Stops the thread; reports still queued are dropped, and ad objects still held go quiet.
  ~AdNetwork() override;
  AdNetwork(const AdNetwork&) = delete;
  AdNetwork& operator=(const AdNetwork&) = delete;

  void initialize(std::function<void()> onComplete) override;
  std::shared_ptr<BannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position) override;
  std::shared_ptr<InterstitialAd> createInterstitial(const std::string& unitId) override;
  std::shared_ptr<RewardedAd> createRewarded(const std::string& unitId) override;

  // The backend's side --------------------------------------------------------------------

  bool initializeRequested() const;
  bool initialized() const;
  /// Completes a requested initialisation now; false when none waits.
  bool completeInitialize();

  /// Every live ad object, oldest first.
  std::vector<AdInfo> ads() const;
  /// The ads waiting for an answer to a load, oldest first.
  std::vector<AdInfo> pendingLoads() const;
  /// Answers a waiting load with an ad (`fill`) or with a failure; false when that ad does not wait.
  /// `drew` says that the answer took a draw of the game's generator (kept with the answer).
  bool answerLoad(std::uint64_t id, bool fill, std::string error = "No fill", bool drew = false);

  /// A load answered, as a recording keeps it.
  struct Answer {
    std::uint64_t id = 0;
    bool fill = false;
    std::string error;
    bool drew = false;
  };
  /// Keeps every answer to a load from now on (takeAnswers), or stops and forgets them.
  void keepAnswers(bool keep);
  /// Takes the answers given since the last call, oldest first.
  std::vector<Answer> takeAnswers();

  // Restoring a recorded state (a replay) ---------------------------------------------------
  /// The next ad objects made take these ids, in order; then the count goes on from `next`.
  void reserveIds(std::vector<std::uint64_t> ids, std::uint64_t next);
  /// The id of an ad object made by this network; 0 for another's.
  std::uint64_t idOf(const Ad* ad) const;
  /// The count the next new ad object's id comes from.
  std::uint64_t nextId() const;
  /// Puts an ad in a recorded state with no report and no journal line: "loading" waits for
  /// an answer, "showing" is the full-screen ad on screen. False when there is no such ad.
  bool restore(std::uint64_t id, AdState state, bool visible);
  /// The interstitial or rewarded ad on screen.
  std::optional<AdInfo> fullScreen() const;
  /// The rewarded video on screen ran to its end: its reward is reported (once).
  bool earnReward(AdReward reward = {"coins", 10});
  /// The user closed the full-screen ad: it is no longer loaded and its close is reported.
  bool closeFullScreen();
  /// How many loads were asked for this unit, by every ad object of it.
  int loadRequests(std::string_view unitId) const;

  /// Waits until the thread has delivered every report that is due now, the ones those
  /// reports cause included. Does nothing on the network's thread.
  void flush();
  /// Takes the journal written since the last call.
  std::vector<JournalEntry> takeJournal();

 private:
  struct Link;
  template <class Base>
  class FullScreenAd;
  class Banner;
  struct Slot {
    AdFormat format = AdFormat::Banner;
    std::string unitId;
    AdState state = AdState::Created;
    bool visible = false;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool rewardEarned = false;
    std::uint64_t generation = 0;  // of the load on its way; a newer load makes older answers stale
    std::weak_ptr<Ad> ad;
  };
  using SteadyTime = std::chrono::steady_clock::time_point;
  struct Queued {
    bool immediate;
    std::function<void()> deliver;
  };

  // Called by the ad objects.
  AdState stateOf(std::uint64_t id) const;
  void loadAd(std::uint64_t id);
  void show(std::uint64_t id);
  void setVisible(std::uint64_t id, bool visible);
  bool visibleOf(std::uint64_t id) const;
  void forget(std::uint64_t id);

  std::uint64_t addSlot(Slot slot);
  static Slot slotFor(AdFormat format, const std::string& unitId, const std::shared_ptr<Ad>& ad) {
    Slot slot;
    slot.format = format;
    slot.unitId = unitId;
    slot.ad = ad;
    return slot;
  }
  AdInfo info(std::uint64_t id, const Slot& slot) const;
  void note(std::string event, std::optional<AdInfo> ad = {}, std::string detail = {});
  /// Answers a load: the new state now, the report on the thread. Holding the lock.
  void answerLocked(std::uint64_t id, Slot& slot, bool fill, const std::string& error, bool drew);
  void raiseLoaded(std::uint64_t id);
  void raiseFailed(std::uint64_t id, const std::string& error);
  void raiseClosed(std::uint64_t id);
  void raiseReward(std::uint64_t id, AdReward reward);
  std::shared_ptr<Ad> adOf(std::uint64_t id) const;
  void completeInitializeLocked();
  /// Queues a report: at once, or after `delay` seconds. Holding the lock.
  void queueLocked(std::function<void()> deliver, double delay = 0);
  bool dueLocked(SteadyTime horizon) const;
  void run();

  Options options_;
  std::shared_ptr<Link> link_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<std::uint64_t, Slot> slots_;
  std::map<std::string, int, std::less<>> loadRequests_;
  std::optional<std::uint64_t> fullScreen_;
  std::uint64_t nextId_ = 1;
  std::vector<std::uint64_t> reservedIds_;  // taken from the front
  std::uint64_t nextAfterReserved_ = 0;
  bool keepAnswers_ = false;
  std::vector<Answer> answers_;
  bool initRequested_ = false, initDone_ = false;
  std::vector<std::function<void()>> initCallbacks_;
  std::vector<JournalEntry> journal_;
  // Reports in the order they are due: immediate ones first, then by time, ties by arrival.
  std::map<std::pair<SteadyTime, std::uint64_t>, Queued> queue_;
  std::uint64_t nextSeq_ = 0;
  bool busy_ = false;  // the thread is delivering one
  int flushing_ = 0;   // callers waiting in flush()
  SteadyTime flushHorizon_{};
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv
