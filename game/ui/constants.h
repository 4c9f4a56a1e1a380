// The framework's older text table; kept as its vocabulary, read by nothing in the game.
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
