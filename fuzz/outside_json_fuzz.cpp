// libFuzzer target for the JSON the game reads from outside: --script files, the settings file
// and its --setting overrides, and the strict reader under them and under every other outside
// document (each of which has a target of its own for what is read from it).
//
// The first input byte picks the reader: 0 a script, 1 the strict reader with keys named twice
// listed, 2 a KEY=VALUE override checked against the build's kinds of value, 3 a settings file.
// Besides crashes, undefined behaviour, leaks and stack overflows, it stops on a broken invariant:
// a refused script or settings file leaves a message; a parsed document dumps and reads back equal.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/script.h"
#include "platform/settings.h"

namespace {

[[noreturn]] void broken(const char* invariant) {
  std::fprintf(stderr, "outside_json_fuzz: broken invariant: %s\n", invariant);
  std::abort();
}

constexpr int kDepth = 32;

void script(const std::string& text) {
  qv::ScriptRunner runner;
  std::string error;
  if (!runner.load(text, error) && error.empty()) broken("a refused script says why");
}

void strict(const std::string& text) {
  qv::JsonFault fault;
  std::vector<std::string> twice;
  auto doc = qv::parseStrictJson(text, kDepth, fault, &twice);
  if (!doc) {
    if (fault.text().empty()) broken("a refused text says why");
    return;
  }
  qv::JsonFault again;
  auto back = qv::parseStrictJson(doc->dump(), kDepth, again);
  if (!back || back->dump() != doc->dump()) broken("a parsed document dumps and reads back equal");
}

void override(const std::string& text) {
  qv::Settings settings;
  settings.set("count", "60");
  settings.set("rate", "0.9");
  settings.set("flag", "false");
  settings.set("name", "auto");
  const size_t eq = text.find('=');
  std::string error;
  if (!settings.checkOverride(text.substr(0, eq), eq == std::string::npos ? "" : text.substr(eq + 1), error) &&
      error.empty())
    broken("a refused override says why");
}

void settingsFile(const std::string& text) {
  qv::Settings settings;
  settings.set("kept", "1");
  std::string error;
  if (!settings.loadText(text, "settings.json", error)) {
    if (error.empty()) broken("a refused settings file says why");
    if (settings.get("kept") != "1" || settings.has("a")) broken("a refused settings file changes nothing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: script(text); break;
    case 1: strict(text); break;
    case 2: override(text); break;
    default: settingsFile(text); break;
  }
  return 0;
}
