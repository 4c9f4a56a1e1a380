/*
 * Simulates an ad network: it keeps a slot of state per ad object, and one worker thread delivers
 * the reports to listeners from a queue sorted by due time. Ad objects hold just an id and a
 * shared link, through which their calls reach the slots; the backend's side answers loads, grants
 * rewards and closes ads on the same slots. State changes first, under mutex_, and the matching
 * report is queued after it. Methods ending in Locked, as well as info() and note(), expect the
 * caller to hold mutex_ already. Where both locks are needed, the link's mutex is taken before
 * mutex_.
 */
#include "platform/services/ads_network.h"

#include <algorithm>
#include <type_traits>

#include "platform/log.h"
#include "platform/random.h"

namespace qv {

/// What the ad objects hold of their network: it goes quiet when the network goes away.
struct AdNetwork::Link {
  // Held for the whole of a forwarded call, so the network's destructor cannot finish while an ad
  // object is still inside it.
  std::mutex mutex;
  AdNetwork* network = nullptr;

  // Returns the fallback once the network is gone: state() then reads Created and isVisible()
  // reads false.
  template <class F, class R = std::invoke_result_t<F, AdNetwork&>>
  R with(F&& fn, R fallback = R()) {
    std::lock_guard lock(mutex);
    if (!network) return fallback;
    return fn(*network);
  }
  template <class F>
  void withVoid(F&& fn) {
    std::lock_guard lock(mutex);
    if (network) fn(*network);
  }
};

template <class Base>
class AdNetwork::FullScreenAd final : public Base {
 public:
  FullScreenAd(std::shared_ptr<Link> link, std::string unitId) : link_(std::move(link)), unitId_(std::move(unitId)) {}
  // Removes the slot, so reports still queued for this id find no ad and are dropped.
  ~FullScreenAd() override {
    link_->withVoid([this](AdNetwork& n) { n.forget(id_); });
  }
  // The id comes after construction because the slot must refer to the finished ad object, and
  // addSlot() picks the id only when it stores that slot.
  void setId(std::uint64_t id) { id_ = id; }
  const std::string& unitId() const override { return unitId_; }
  // Asks the network each time instead of caching, so two calls in a row may differ when the
  // worker thread answers a load in between.
  AdState state() const override {
    return link_->with([this](AdNetwork& n) { return n.stateOf(id_); }, AdState::Created);
  }
  void loadAd(const AdRequest&) override {
    link_->withVoid([this](AdNetwork& n) { n.loadAd(id_); });
  }
  bool isLoaded() const override { return state() == AdState::Loaded; }
  void show() override {
    link_->withVoid([this](AdNetwork& n) { n.show(id_); });
  }

 private:
  std::shared_ptr<Link> link_;
  std::string unitId_;
  std::uint64_t id_ = 0;
};

class AdNetwork::Banner final : public BannerView {
 public:
  Banner(std::shared_ptr<Link> link, std::string unitId, AdSize size, AdPosition position)
      : link_(std::move(link)), unitId_(std::move(unitId)), size_(size), position_(position) {}
  ~Banner() override {
    link_->withVoid([this](AdNetwork& n) { n.forget(id_); });
  }
  void setId(std::uint64_t id) { id_ = id; }
  const std::string& unitId() const override { return unitId_; }
  AdState state() const override {
    return link_->with([this](AdNetwork& n) { return n.stateOf(id_); }, AdState::Created);
  }
  void loadAd(const AdRequest&) override {
    link_->withVoid([this](AdNetwork& n) { n.loadAd(id_); });
  }
  bool isLoaded() const override { return state() == AdState::Loaded; }
  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  void show() override {
    link_->withVoid([this](AdNetwork& n) { n.setVisible(id_, true); });
  }
  void hide() override {
    link_->withVoid([this](AdNetwork& n) { n.setVisible(id_, false); });
  }
  bool isVisible() const override {
    return link_->with([this](AdNetwork& n) { return n.visibleOf(id_); }, false);
  }

 private:
  std::shared_ptr<Link> link_;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  std::uint64_t id_ = 0;
};

// Rates at or beyond the limits take no value from the shared random stream; those in between take
// exactly one. At 0.25 a draw of 0.2 fills and one of 0.3 does not.
bool AdNetwork::fillsAtRate(double fillRate) {
  if (fillRate >= 1) return true;
  if (fillRate <= 0) return false;
  return Random::global().value() < fillRate;
}

AdNetwork::AdNetwork(Options options) : options_(options), link_(std::make_shared<Link>()) {
  link_->network = this;
  // Started last, when the members are built and the link is set, because run() uses mutex_ and
  // queue_ at once.
  thread_ = std::thread([this] { run(); });
}

AdNetwork::~AdNetwork() {
  decltype(queue_) dropped;  // destroyed unlocked: what the reports hold may take the lock
  {
    std::lock_guard lock(mutex_);
    // Set in the same locked section as the swap: queueLocked() refuses new reports from here on,
    // so none can slip in behind the emptied queue.
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  // Joined without holding mutex_, which run() needs to see stopping_. A report already being
  // delivered finishes first; those still queued are never delivered.
  thread_.join();
  // After the thread: an ad object being used right now finishes before the link goes quiet.
  std::lock_guard lock(link_->mutex);
  link_->network = nullptr;
}

// --- the client ---------------------------------------------------------------------------

void AdNetwork::initialize(std::function<void()> onComplete) {
  std::lock_guard lock(mutex_);
  if (onComplete) initCallbacks_.push_back(std::move(onComplete));
  if (initDone_) {
    // Started already: a later caller hears at once.
    completeInitializeLocked();
    return;
  }
  // Callers that arrive before completion only add their callback; one request serves them all.
  if (initRequested_) return;
  initRequested_ = true;
  note("initialize");
  // Without autoAnswer the request stays open until the backend calls completeInitialize().
  if (options_.autoAnswer)
    queueLocked(
        [this] {
          std::lock_guard inner(mutex_);
          initDone_ = true;
          note("initialized");
          completeInitializeLocked();
        },
        options_.loadDelay);
}

std::uint64_t AdNetwork::addSlot(Slot slot) {
  std::lock_guard lock(mutex_);
  std::uint64_t id = 0;
  // Reserved ids are handed out first, in their given order. After reserveIds({4, 7}, 9) with
  // nextId_ at 1, the next three ads get 4, 7 and 9.
  if (!reservedIds_.empty()) {
    id = reservedIds_.front();
    reservedIds_.erase(reservedIds_.begin());
    // The counter jumps only when the list is used up, and max() keeps it from going back to ids
    // already given out.
    if (reservedIds_.empty()) nextId_ = std::max(nextId_, nextAfterReserved_);
  }
  // Zero means "no ad" in idOf(), and emplace() would leave an occupied slot unchanged, so both
  // cases take a new number instead.
  if (id == 0 || slots_.count(id)) id = nextId_++;
  slots_.emplace(id, std::move(slot));
  return id;
}

std::shared_ptr<BannerView> AdNetwork::createBanner(const std::string& unitId, AdSize size, AdPosition position) {
  auto ad = std::make_shared<Banner>(link_, unitId, size, position);
  Slot slot = slotFor(AdFormat::Banner, unitId, ad);
  slot.size = size;
  slot.position = position;
  ad->setId(addSlot(std::move(slot)));
  return ad;
}

std::shared_ptr<InterstitialAd> AdNetwork::createInterstitial(const std::string& unitId) {
  auto ad = std::make_shared<FullScreenAd<InterstitialAd>>(link_, unitId);
  ad->setId(addSlot(slotFor(AdFormat::Interstitial, unitId, ad)));
  return ad;
}

std::shared_ptr<RewardedAd> AdNetwork::createRewarded(const std::string& unitId) {
  auto ad = std::make_shared<FullScreenAd<RewardedAd>>(link_, unitId);
  ad->setId(addSlot(slotFor(AdFormat::Rewarded, unitId, ad)));
  return ad;
}

// --- the ad objects' calls ------------------------------------------------------------------

AdState AdNetwork::stateOf(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  // An id without a slot reads as Created, the same answer an ad object gives after its network
  // has gone.
  return it == slots_.end() ? AdState::Created : it->second.state;
}

bool AdNetwork::visibleOf(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  return it != slots_.end() && it->second.visible;
}

void AdNetwork::loadAd(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  if (it == slots_.end()) return;
  Slot& slot = it->second;
  // Counted and noted before the state is looked at, so refused and repeated requests are
  // included.
  ++loadRequests_[slot.unitId];
  note("load", info(id, slot));
  switch (slot.state) {
    case AdState::Loading:
      return;  // the answer on its way serves this request too
    case AdState::Loaded:
      // An ad already loaded is reported again without a new draw or a change of state.
      queueLocked([this, id] { raiseLoaded(id); });
      return;
    case AdState::Showing:
      note("refused", info(id, slot), "the ad is on screen");
      logWarning(std::string("Ad network: a load is refused while the ") + adFormatName(slot.format) +
                 " ad is on screen");
      return;
    // Created, Failed and Closed ads go on to start a new load.
    default:
      break;
  }
  if (slot.unitId.empty()) {
    // A build without its ad-unit setting: answered as the network answers an unknown unit.
    answerLocked(id, slot, false, "Invalid ad unit id", false);
    return;
  }
  slot.state = AdState::Loading;
  // Stamps this load so that a late answer can be told apart. If it is stamped 1 and restore()
  // raises the slot to 2, the answer carrying 1 is ignored even if the state is Loading again.
  const std::uint64_t generation = ++slot.generation;
  if (!options_.autoAnswer) {
    // The result is thrown away on purpose: the call uses up the one random value that the
    // automatic path would have drawn for this load.
    if (options_.drawsOnLoad && !AdSampleUnits::isSample(slot.unitId)) fillsAtRate(options_.fillRate);
    return;
  }
  // Drawn here, on the thread that asks, not when the answer is due on the network's thread.
  const bool fill = AdSampleUnits::isSample(slot.unitId) || fillsAtRate(options_.fillRate);
  queueLocked(
      [this, id, generation, fill] {
        // Runs later on the worker thread with mutex_ free, so it locks and looks the slot up
        // again: the ad may have been destroyed, answered or restored since.
        std::lock_guard inner(mutex_);
        auto found = slots_.find(id);
        if (found == slots_.end() || found->second.state != AdState::Loading || found->second.generation != generation)
          return;
        answerLocked(id, found->second, fill, "No fill", false);
      },
      options_.loadDelay);
}

void AdNetwork::show(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  if (it == slots_.end()) return;
  Slot& slot = it->second;
  if (slot.state != AdState::Loaded) {
    note("refused", info(id, slot), "not loaded");
    return;
  }
  // Only one full-screen ad may be up at a time; banners go through setVisible() and are not
  // limited by this.
  if (fullScreen_) {
    note("refused", info(id, slot), "another ad is on screen");
    return;
  }
  slot.state = AdState::Showing;
  // Cleared for each showing, so that earnReward() can succeed once per showing.
  slot.rewardEarned = false;
  fullScreen_ = id;
  note("show", info(id, slot));
}

void AdNetwork::setVisible(std::uint64_t id, bool visible) {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  // Repeating the current visibility changes nothing and leaves no journal entry.
  if (it == slots_.end() || it->second.visible == visible) return;
  it->second.visible = visible;
  note(visible ? "show" : "hide", info(id, it->second));
}

void AdNetwork::forget(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  slots_.erase(id);
  // Frees the screen when the ad on it is destroyed, otherwise later show() calls would be
  // refused. No closed report follows, as there is no ad left to raise it.
  if (fullScreen_ == id) fullScreen_.reset();
}

// --- the backend's side ---------------------------------------------------------------------

bool AdNetwork::initializeRequested() const {
  std::lock_guard lock(mutex_);
  return initRequested_;
}

bool AdNetwork::initialized() const {
  std::lock_guard lock(mutex_);
  return initDone_;
}

bool AdNetwork::completeInitialize() {
  std::lock_guard lock(mutex_);
  if (!initRequested_ || initDone_) return false;
  initDone_ = true;
  note("initialized");
  completeInitializeLocked();
  return true;
}

void AdNetwork::completeInitializeLocked() {
  // Callbacks go through the queue rather than being called here, since mutex_ is held and they
  // may call the network again.
  for (auto& callback : initCallbacks_) queueLocked(std::move(callback));
  initCallbacks_.clear();
}

std::vector<AdNetwork::AdInfo> AdNetwork::ads() const {
  std::lock_guard lock(mutex_);
  std::vector<AdInfo> out;
  for (const auto& [id, slot] : slots_) out.push_back(info(id, slot));
  return out;
}

std::vector<AdNetwork::AdInfo> AdNetwork::pendingLoads() const {
  std::lock_guard lock(mutex_);
  std::vector<AdInfo> out;
  for (const auto& [id, slot] : slots_)
    if (slot.state == AdState::Loading) out.push_back(info(id, slot));
  return out;
}

bool AdNetwork::answerLoad(std::uint64_t id, bool fill, std::string error, bool drew) {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  // Only a load in progress can be answered, so a second answer to the same load returns false.
  if (it == slots_.end() || it->second.state != AdState::Loading) return false;
  answerLocked(id, it->second, fill, error, drew);
  return true;
}

void AdNetwork::keepAnswers(bool keep) {
  std::lock_guard lock(mutex_);
  keepAnswers_ = keep;
  // Switching off also discards answers not yet taken.
  if (!keep) answers_.clear();
}

std::vector<AdNetwork::Answer> AdNetwork::takeAnswers() {
  std::lock_guard lock(mutex_);
  std::vector<Answer> out;
  // The swap empties the store, so each answer is handed out once.
  out.swap(answers_);
  return out;
}

void AdNetwork::reserveIds(std::vector<std::uint64_t> ids, std::uint64_t next) {
  std::lock_guard lock(mutex_);
  reservedIds_ = std::move(ids);
  nextAfterReserved_ = next;
  // With no ids to hand out first, numbering moves on to next at once instead of waiting for
  // addSlot().
  if (reservedIds_.empty()) nextId_ = std::max(nextId_, next);
}

std::uint64_t AdNetwork::idOf(const Ad* ad) const {
  std::lock_guard lock(mutex_);
  for (const auto& [id, slot] : slots_)
    if (ad && slot.ad.lock().get() == ad) return id;
  return 0;
}

std::uint64_t AdNetwork::nextId() const {
  std::lock_guard lock(mutex_);
  return nextId_;
}

// Puts a slot into a given state directly, without a journal entry or a report to listeners.
bool AdNetwork::restore(std::uint64_t id, AdState state, bool visible) {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  if (it == slots_.end()) return false;
  Slot& slot = it->second;
  slot.state = state;
  slot.visible = visible;
  slot.rewardEarned = false;
  ++slot.generation;  // an answer on its way belongs to the state left behind
  // Gives up the screen if this ad held it; the next line takes it only when the restored state is
  // Showing.
  if (fullScreen_ == id) fullScreen_.reset();
  if (state == AdState::Showing) fullScreen_ = id;
  return true;
}

void AdNetwork::answerLocked(std::uint64_t id, Slot& slot, bool fill, const std::string& error, bool drew) {
  // The error text is recorded even for a fill, so it means something only when fill is false.
  if (keepAnswers_) answers_.push_back({id, fill, error, drew});
  if (fill) {
    // Set before the report is queued, so a listener that calls isLoaded() from onLoaded can
    // already see true.
    slot.state = AdState::Loaded;
    note("loaded", info(id, slot));
    queueLocked([this, id] { raiseLoaded(id); });
  } else {
    slot.state = AdState::Failed;
    note("failed", info(id, slot), error);
    // Captures a copy of the error, because the caller's string may be gone when the report runs.
    queueLocked([this, id, error] { raiseFailed(id, error); });
  }
}

std::optional<AdNetwork::AdInfo> AdNetwork::fullScreen() const {
  std::lock_guard lock(mutex_);
  if (!fullScreen_) return std::nullopt;
  auto it = slots_.find(*fullScreen_);
  if (it == slots_.end()) return std::nullopt;
  return info(it->first, it->second);
}

bool AdNetwork::earnReward(AdReward reward) {
  std::lock_guard lock(mutex_);
  if (!fullScreen_) return false;
  auto it = slots_.find(*fullScreen_);
  // Refuses interstitials and a second reward within the same showing.
  if (it == slots_.end() || it->second.format != AdFormat::Rewarded || it->second.rewardEarned) return false;
  it->second.rewardEarned = true;
  note("reward", info(it->first, it->second));
  const std::uint64_t id = it->first;
  queueLocked([this, id, reward = std::move(reward)] { raiseReward(id, reward); });
  return true;
}

bool AdNetwork::closeFullScreen() {
  std::lock_guard lock(mutex_);
  if (!fullScreen_) return false;
  const std::uint64_t id = *fullScreen_;
  fullScreen_.reset();
  auto it = slots_.find(id);
  if (it == slots_.end()) return false;
  // A closed ad is no longer Loaded, so it needs another loadAd() and a fill before show() accepts
  // it.
  it->second.state = AdState::Closed;
  note("closed", info(id, it->second));
  queueLocked([this, id] { raiseClosed(id); });
  return true;
}

int AdNetwork::loadRequests(std::string_view unitId) const {
  std::lock_guard lock(mutex_);
  auto it = loadRequests_.find(unitId);
  return it == loadRequests_.end() ? 0 : it->second;
}

std::vector<AdNetwork::JournalEntry> AdNetwork::takeJournal() {
  std::lock_guard lock(mutex_);
  std::vector<JournalEntry> out;
  out.swap(journal_);
  return out;
}

AdNetwork::AdInfo AdNetwork::info(std::uint64_t id, const Slot& slot) const {
  AdInfo out;
  out.id = id;
  out.format = slot.format;
  out.unitId = slot.unitId;
  out.state = slot.state;
  out.visible = slot.visible;
  out.size = slot.size;
  out.position = slot.position;
  out.rewardEarned = slot.rewardEarned;
  return out;
}

void AdNetwork::note(std::string event, std::optional<AdInfo> ad, std::string detail) {
  // Dropped unless the journal option is on; otherwise entries pile up until takeJournal() empties
  // them.
  if (options_.journal) journal_.push_back({std::move(event), std::move(ad), std::move(detail)});
}

// --- reports ----------------------------------------------------------------------------------

std::shared_ptr<Ad> AdNetwork::adOf(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = slots_.find(id);
  // Gives null when the ad has gone. Otherwise the returned pointer keeps the ad alive while its
  // listeners run.
  return it == slots_.end() ? nullptr : it->second.ad.lock();
}

// The listeners run without any lock held, so that they may call the network again. The last
// reference to an ad object may be the one taken here: it is then destroyed on this thread.
void AdNetwork::raiseLoaded(std::uint64_t id) {
  if (auto ad = adOf(id)) ad->onLoaded.raise();
}

void AdNetwork::raiseFailed(std::uint64_t id, const std::string& error) {
  if (auto ad = adOf(id)) ad->onFailedToLoad.raise(AdError{error});
}

void AdNetwork::raiseClosed(std::uint64_t id) {
  auto ad = adOf(id);
  // onClosed is reached through the two full-screen types, so both casts are tried. A null ad or a
  // banner matches neither, and nothing is raised.
  if (auto* interstitial = dynamic_cast<InterstitialAd*>(ad.get())) interstitial->onClosed.raise();
  if (auto* rewarded = dynamic_cast<RewardedAd*>(ad.get())) rewarded->onClosed.raise();
}

void AdNetwork::raiseReward(std::uint64_t id, AdReward reward) {
  auto ad = adOf(id);
  if (auto* rewarded = dynamic_cast<RewardedAd*>(ad.get())) rewarded->onRewardEarned.raise(reward);
}

// --- the thread -------------------------------------------------------------------------------

void AdNetwork::queueLocked(std::function<void()> deliver, double delay) {
  if (stopping_) return;
  // Written as a negation so that zero, negative and NaN delays all count as immediate.
  const bool immediate = !(delay > 0);
  // The earliest possible time sorts immediate reports ahead of the timed ones.
  SteadyTime due = immediate ? SteadyTime::min()
                             : std::chrono::steady_clock::now() +
                                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                       std::chrono::duration<double>(delay));
  // The sequence number keeps keys unique and preserves queueing order between equal times: of two
  // immediate reports numbered 5 and 6, 5 goes first.
  queue_.emplace(std::make_pair(due, nextSeq_++), Queued{immediate, std::move(deliver)});
  wake_.notify_all();
}

bool AdNetwork::dueLocked(SteadyTime horizon) const {
  if (queue_.empty()) return false;
  // Looking at the first entry is enough, since the others are due at the same time or later.
  const auto& [key, item] = *queue_.begin();
  return item.immediate || key.first <= horizon;
}

void AdNetwork::flush() {
  // A listener runs on the worker thread while busy_ is set, so waiting here would mean waiting
  // for itself.
  if (std::this_thread::get_id() == thread_.get_id()) return;
  std::unique_lock lock(mutex_);
  // Fixed on entry: a report due two seconds from now is not waited for, while immediate ones
  // queued during the flush are.
  const SteadyTime horizon = std::chrono::steady_clock::now();
  ++flushing_;
  // Several threads may flush at once, so the furthest horizon wins and flushing_ counts the
  // callers.
  flushHorizon_ = std::max(flushHorizon_, horizon);
  wake_.notify_all();
  // The report being delivered has already left the queue, so busy_ has to be checked as well.
  wake_.wait(lock, [&] { return stopping_ || (!busy_ && !dueLocked(horizon)); });
  --flushing_;
}

void AdNetwork::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (stopping_) return;
    if (queue_.empty()) {
      // Waits without a condition; each wake-up, even a spurious one, goes back to the top and
      // checks everything afresh.
      wake_.wait(lock);
      continue;
    }
    auto first = queue_.begin();
    // With heldDelivery, reports leave only during a flush, and timed ones only up to its horizon:
    // with the horizon at 10, one due at 9 may go and one due at 12 stays.
    if (options_.heldDelivery && (flushing_ == 0 || (!first->second.immediate && first->first.first > flushHorizon_))) {
      wake_.wait(lock);
      continue;
    }
    if (!first->second.immediate && first->first.first > std::chrono::steady_clock::now()) {
      // Queueing a report also wakes this wait, so one that is due sooner is picked up in time.
      wake_.wait_until(lock, first->first.first);
      continue;
    }
    std::function<void()> deliver = std::move(first->second.deliver);
    queue_.erase(first);
    busy_ = true;
    // Reports lock mutex_ themselves, directly or through adOf(), so delivering with it held would
    // deadlock.
    lock.unlock();
    deliver();
    deliver = nullptr;  // what it held goes before the lock is taken again
    lock.lock();
    busy_ = false;
    // Lets flush() check again now that busy_ is clear.
    wake_.notify_all();
  }
}

}  // namespace qv
