/*
 * Activates the overlay first, then asks its animator for the loading state.
 */
#include "game/ui/loading_scene.h"

#include "platform/log.h"

namespace Wux {

void LoadingScene::startAnimation() {
  gameObject().setActive(true);
  if (qv::Animator* a = ani.get()) a->play("loadingAni");
  qv::logDebug("startAnimation-loadingAni");
}

}  // namespace Wux
