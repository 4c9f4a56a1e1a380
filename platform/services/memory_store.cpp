/*
 * Works on the live map alone, except that flush() copies it whole to the flushed map and
 * simulateKill() copies that back.
 */
#include "platform/services/memory_store.h"

namespace qv {

void MemoryStore::deleteKey(std::string_view key) {
  if (auto it = live_.find(key); it != live_.end()) live_.erase(it);
}

void MemoryStore::deleteAll() { live_.clear(); }

void MemoryStore::flush() {
  flushed_ = live_;
  ++flushCount_;
}

void MemoryStore::simulateKill() { live_ = flushed_; }

const KvStore::Value* MemoryStore::find(std::string_view key) const {
  auto it = live_.find(key);
  return it == live_.end() ? nullptr : &it->second;
}

void MemoryStore::write(std::string_view key, Value value) {
  // Looks up by view first, so overwriting an existing key builds no temporary string.
  if (auto it = live_.find(key); it != live_.end()) {
    it->second = std::move(value);
  } else {
    live_.emplace(std::string(key), std::move(value));
  }
}

}  // namespace qv
