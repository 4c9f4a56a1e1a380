// Starts the crash-reporting analytics client when its scene starts.
#pragma once

#include <string>

#include "platform/engine.h"

namespace Wux {

class FlurryManager : public qv::Component {
 public:
  /// The setting that holds the client's API key (20 upper-case letters and digits).
  static constexpr const char* kApiKeySetting = "analytics.crash_api_key";

  /// Takes the key from the settings file; a scene may set another before the start.
  FlurryManager();

  /// The API key. A secret: never logged, traced or written to a file.
  std::string FLURRY_API_KEY;

  std::string typeName() const override { return "FlurryManager"; }

 protected:
  /// Builds the client: crash reporting on, logging on, log level verbose, messaging on.
  void start() override;
};

}  // namespace Wux
