// Cost of the key-value store's writes: every coin change is written and flushed at once, on the
// main thread, so one setInt + flush is a frame-time budget item. Run with TMPDIR on the disk that
// holds the real data folder (a tmpfs makes the sync free and the figure meaningless).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/desktop/sqlite_store.h"

namespace {

namespace fs = std::filesystem;

class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (fs::temp_directory_path() / "qv-kvbench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Fills the store the way a played game has it: settings, balancing values and a profile.
void fillLikeAGame(qv::SqliteStore& store) {
  for (int i = 0; i < 64; ++i) store.setInt("balance_" + std::to_string(i), i * 10);
  store.setString(".testArKit", std::string(4096, 'Q'));
  store.flush();
}

// A coin change: one int written and flushed.
void BM_SqliteSetIntFlush(benchmark::State& state) {
  BenchDir dir;
  qv::SqliteStore store(dir.path());
  fillLikeAGame(store);
  int coins = 150;
  for (auto _ : state) {
    store.setInt("_loser", ++coins);
    store.flush();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntFlush)->Unit(benchmark::kMicrosecond);

// A won battle: coins flushed, then the profile saved (flushed with the next coin change).
void BM_SqliteCoinsAndProfileFlush(benchmark::State& state) {
  BenchDir dir;
  qv::SqliteStore store(dir.path());
  fillLikeAGame(store);
  std::string profile(static_cast<size_t>(state.range(0)), 'P');
  int coins = 150;
  for (auto _ : state) {
    profile[static_cast<size_t>(coins) % profile.size()] ^= 1;
    store.setString(".testArKit", profile);
    store.setInt("_loser", ++coins);
    store.flush();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SqliteCoinsAndProfileFlush)->Arg(4096)->Arg(65536)->Unit(benchmark::kMicrosecond);

// The same write without a flush (settings, levels): the in-memory part of the cost.
void BM_SqliteSetIntNoFlush(benchmark::State& state) {
  BenchDir dir;
  qv::SqliteStore store(dir.path());
  fillLikeAGame(store);
  int level = 0;
  for (auto _ : state) store.setInt("leveltoload", ++level);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetIntNoFlush);

}  // namespace
