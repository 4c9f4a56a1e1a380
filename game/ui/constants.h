// The framework's older text table; kept as its vocabulary. The game reads TXT_NO_VIDEO and
// TXT_OK, for a video button tapped while no video is ready.
#pragma once

#include <string>

namespace Wux {

class Constants {
 public:
  static inline const std::string TXT_OK = "Ok";
  static inline const std::string TXT_CONGRACTS = "Congratulations!";
  /// A printf format: the number of coins.
  static inline const std::string TXT_COIN_EARNED = "You have earned %d coins.";
  static inline const std::string TXT_NO_VIDEO = "No Video Available right now. Please try again later.";
};

}  // namespace Wux
