#include "platform/services/native_run.h"

#include "platform/log.h"
#include "platform/native_services.h"
#include "platform/notifications.h"
#include "platform/singleton.h"
#include "platform/trace.h"

namespace qv {

NativeRun::~NativeRun() {
  for (auto& system : systems_) engine_.removeSystem(*system);
  // The services may point at the systems (a toast): they go first.
  Singleton<NativeServices>::reset();
  Singleton<NotificationService>::reset();
  systems_.clear();
}

void NativeRun::toast(const std::string& text) {
  if (toaster_) {
    toaster_(text);
    return;
  }
  logDebug("Toast: " + text);
  trace::emit("toast", {{"text", text}});
}

}  // namespace qv
