#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/script.h"

namespace qv {
namespace {

// Deeper than any event needs; keeps a hostile line from exhausting the stack when it is dumped.
constexpr int kMaxScriptDepth = 32;

}  // namespace

std::string ScriptEvent::getString(std::string_view key, std::string_view def) const {
  auto it = text.find(key);
  return it == text.end() ? std::string(def) : it->second;
}

double ScriptEvent::getNumber(std::string_view key, double def) const {
  auto it = numbers.find(key);
  return it == numbers.end() ? def : it->second;
}

ScriptRunner::ScriptRunner() {
  on("quit", [](Engine& e, const ScriptEvent&) { e.quit(); });
  on("scene", [](Engine& e, const ScriptEvent& ev) { e.loadScene(ev.getString("name")); });
  on("pause", [](Engine& e, const ScriptEvent&) { e.setApplicationPaused(true); });
  on("resume", [](Engine& e, const ScriptEvent&) { e.setApplicationPaused(false); });
}

bool ScriptRunner::load(const std::string& script, std::string& error) {
  std::istringstream in(script);
  std::string lineText;
  std::vector<ScriptEvent> events;
  int lineNo = 0;
  while (std::getline(in, lineText)) {
    ++lineNo;
    auto first = lineText.find_first_not_of(" \t\r");
    if (first == std::string::npos || lineText[first] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "script line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    JsonFault fault;
    std::optional<nlohmann::ordered_json> parsed = parseStrictJson(lineText, kMaxScriptDepth, fault);
    if (!parsed) return fail(fault.kind == JsonFault::Kind::Syntax ? "not a JSON object" : fault.text());
    const nlohmann::ordered_json& doc = *parsed;
    if (!doc.is_object()) return fail("not a JSON object");
    if (!doc.contains("frame") || !doc["frame"].is_number_integer() || doc["frame"].get<std::int64_t>() < 1)
      return fail("\"frame\" must be a whole number from 1");
    if (!doc.contains("kind") || !doc["kind"].is_string()) return fail("\"kind\" must be a text");
    ScriptEvent ev;
    ev.frame = doc["frame"].get<std::int64_t>();
    ev.kind = doc["kind"].get<std::string>();
    ev.line = lineNo;
    for (auto& [key, value] : doc.items()) {
      if (key == "frame" || key == "kind") continue;
      if (value.is_string())
        ev.text[key] = value.get<std::string>();
      else if (value.is_boolean())
        ev.numbers[key] = value.get<bool>() ? 1 : 0;
      else if (value.is_number())
        ev.numbers[key] = value.get<double>();
      else
        ev.text[key] = value.dump();  // nested values are passed on as JSON text
    }
    events.push_back(std::move(ev));
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
  events_ = std::move(events);
  next_ = 0;
  return true;
}

bool ScriptRunner::loadFile(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "the script " + path + " is a folder, not a file";
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    error = "cannot read script " + path;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return load(text.str(), error);
}

void ScriptRunner::on(std::string kind, Handler handler) { handlers_[std::move(kind)] = std::move(handler); }

void ScriptRunner::beginFrame(Engine& engine) {
  for (auto& fn : frameStart_) fn(engine);
  const std::int64_t frame = engine.time().frameCount();
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const ScriptEvent& ev = events_[next_++];
    for (auto& fn : dispatch_) fn(ev);
    auto it = handlers_.find(ev.kind);
    if (it == handlers_.end()) {
      logWarning("Script line " + std::to_string(ev.line) + ": nothing handles events of kind " + ev.kind);
      continue;
    }
    it->second(engine, ev);
  }
}

}  // namespace qv
