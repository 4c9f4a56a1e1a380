#include "game/ui/wux_alert.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/native.h"
#include "platform/trace.h"

namespace Wux {

void WuxAlert::showAlertWith(const std::string& pTitle, const std::string& pMessage, const std::string& okBtnText,
                             const std::string& cancelBtnText, std::function<void()> ok,
                             std::function<void()> cancel) {
  qv::logDebug("showAlertWith-" + pMessage + "-");
  if (qv::trace::enabled()) {
    nlohmann::json buttons = nlohmann::json::array();
    for (const std::string* text : {&okBtnText, &cancelBtnText})
      if (!text->empty()) buttons.push_back(*text);
    qv::trace::emit("alert", {{"title", pTitle},
                              {"message", pMessage},
                              {"buttons", qv::RawJson{buttons.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}}});
  }
  qv::NativeAlert::instance().show(pTitle, pMessage, okBtnText, cancelBtnText, std::move(ok), std::move(cancel));
}

}  // namespace Wux
