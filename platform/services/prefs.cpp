/*
 * Hands out the process-wide key-value store, creating a MemoryStore when none is present yet.
 */
#include "platform/services/memory_store.h"
#include "platform/kvstore.h"
#include "platform/singleton.h"

namespace qv {

KvStore& prefs() {
  if (!Singleton<KvStore>::hasValue()) Singleton<KvStore>::emplace<MemoryStore>();
  return *Singleton<KvStore>::get();
}

}  // namespace qv
