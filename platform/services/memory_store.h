// A key-value store held in memory, for tests and headless runs, that remembers what was flushed.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "platform/kvstore.h"

namespace qv {

/// A KvStore whose "persistent storage" is a second map, so a test can kill the process.
///
/// simulateKill() throws away every write since the last flush, as a crash would, and leaves the
/// store in the state a new process would read.
class MemoryStore final : public KvStore {
 public:
  using Map = std::map<std::string, Value, std::less<>>;

  MemoryStore() = default;
  /// A store that starts with these values, as if read from storage (a store that cannot be
  /// written plays on with what could be read).
  explicit MemoryStore(Map values) : live_(values), flushed_(std::move(values)) {}

  void deleteKey(std::string_view key) override;
  void deleteAll() override;
  void flush() override;

  /// Forgets every write since the last flush, as if the process had been killed and restarted.
  void simulateKill();
  /// Number of flush() calls so far; lets a test check that a write was flushed at once.
  size_t flushCount() const { return flushCount_; }
  /// True when a write or delete has not been flushed yet.
  bool hasUnflushedChanges() const { return live_ != flushed_; }

 protected:
  const Value* find(std::string_view key) const override;
  void write(std::string_view key, Value value) override;

 private:
  Map live_;
  Map flushed_;
  size_t flushCount_ = 0;
};

}  // namespace qv
