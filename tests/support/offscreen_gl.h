// For tests that draw on an offscreen GL context: SDL's offscreen video driver while the object
// lives (the one before is put back), and under AddressSanitizer the software GL rasterising on
// the calling thread with its allocations left out of the leak check (it keeps them for the life
// of the process, its shader JIT among them). Declare it before the window it serves, so that it
// goes after it.
#pragma once

#include <SDL2/SDL.h>
#include <stdlib.h>

#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qv::test {

class OffscreenGl {
 public:
  OffscreenGl() {
#if defined(__SANITIZE_ADDRESS__)
    setenv("LP_NUM_THREADS", "0", 1);
    __lsan_disable();
#endif
    const char* driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    savedDriver_ = driver ? driver : "";
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  ~OffscreenGl() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, savedDriver_.empty() ? nullptr : savedDriver_.c_str());
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
  }
  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

 private:
  std::string savedDriver_;
};

}  // namespace qv::test
