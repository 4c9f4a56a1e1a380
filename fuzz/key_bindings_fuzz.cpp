// libFuzzer target for the key bindings text: the setting "input.bindings" and the player's own
// bindings kept in the store under the same key, in the same form.
//
// Besides crashes, undefined behaviour and leaks, it stops on a broken invariant:
// - every action keeps at least one key and one pad button, each a real key or a button the
//   joystick has;
// - the bindings read, written as text, read back to the same bindings, and that text is stable.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/combat/units/key_bindings.h"
#include "platform/input.h"
#include "platform/log.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "key_bindings_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

bool same(const KeyBindings& a, const KeyBindings& b) {
  for (int i = 0; i < KeyBindings::ActionCount; ++i) {
    const auto act = static_cast<KeyBindings::Action>(i);
    if (a.keys(act) != b.keys(act) || a.pad(act) != b.pad(act)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::setStderrLogEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const KeyBindings read = KeyBindings::parse(text);
  for (int i = 0; i < KeyBindings::ActionCount; ++i) {
    const auto act = static_cast<KeyBindings::Action>(i);
    if (read.keys(act).empty() || read.pad(act).empty()) broken("every action keeps a key and a button");
    for (qv::Key k : read.keys(act))
      if (k == qv::Key::Unknown) broken("a bound key is a real key");
    for (int b : read.pad(act))
      if (b < 0 || b >= qv::Input::kJoystickButtons) broken("a bound button is one the joystick has");
  }
  const std::string written = read.toText();
  const KeyBindings back = KeyBindings::parse(written);
  if (!same(back, read)) broken("bindings written as text read back the same");
  if (back.toText() != written) broken("the bindings text is stable");
  return 0;
}
