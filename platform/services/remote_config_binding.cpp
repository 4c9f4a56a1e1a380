/*
 * Reads a flat JSON object of named values from a file or over HTTP and offers each value to the
 * RemoteConfigurable components of its own game object. start() only obtains the source, by
 * reading the file whole or beginning a call; update() applies the result once it is there and
 * then forgets it. An unreadable document changes nothing, while an unknown name or a wrong type
 * costs just that member.
 */
#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/remote_config.h"
#include "platform/settings.h"

namespace qv {
namespace {

constexpr std::string_view kLinePrefix = "Remote settings: ";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "%20" into 2 * 16 + 0 = 32, a space. A percent sign without two hex digits after it is
// copied as it stands, so "100%" survives.
std::string percentDecoded(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::optional<RemoteValue> toRemoteValue(const nlohmann::json& v) {
  if (v.is_boolean()) return RemoteValue(v.get<bool>());
  // The library counts unsigned numbers as integers too, so they are excluded here and get their
  // own range check.
  if (v.is_number_integer() && !v.is_number_unsigned()) return RemoteValue(v.get<std::int64_t>());
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u <= static_cast<std::uint64_t>(INT64_MAX)) return RemoteValue(static_cast<std::int64_t>(u));
    // Above the signed 64-bit range the value becomes a double, which may lose its last digits.
    return RemoteValue(static_cast<double>(u));
  }
  if (v.is_number_float()) return RemoteValue(v.get<double>());
  if (v.is_string()) return RemoteValue(v.get<std::string>());
  // Null, arrays and objects have no counterpart; applyDocument() reports them as a wrong type.
  return std::nullopt;
}

}  // namespace

std::optional<std::string> remoteConfigFilePath(std::string_view source) {
  if (startsWith(source, "file://")) {
    std::string_view rest = source.substr(7);
    // Cuts 9 characters, not 10, to keep the slash: "localhost/etc/a" becomes "/etc/a".
    if (startsWith(rest, "localhost/")) rest = rest.substr(9);
    if (!startsWith(rest, "/")) return std::nullopt;  // another host's file
    return percentDecoded(rest);
  }
  size_t colon = source.find("://");
  if (colon != std::string_view::npos) return std::nullopt;
  // A plain path is taken literally, without percent decoding.
  return std::string(source);
}

void RemoteSettings::start() {
  // The component's own source wins over the setting; if both are empty, remote settings are off
  // without a warning.
  std::string from = source.empty() ? Settings::global().get("remote_config.url") : source;
  if (from.empty()) return;
  if (startsWith(from, "http://") || startsWith(from, "https://")) {
    call_ = httpGet(from);
    return;
  }
  auto path = remoteConfigFilePath(from);
  if (!path) {
    logWarning(std::string(kLinePrefix) + "the source is neither an http(s) URL nor a file; nothing fetched");
    return;
  }
  std::ifstream in(*path, std::ios::binary);
  if (!in) {
    logWarning(std::string(kLinePrefix) + "cannot read " + *path + "; the stored values stand");
    return;
  }
  std::stringstream text;
  text << in.rdbuf();
  fileText_ = text.str();
}

void RemoteSettings::update() {
  if (fileText_) {
    // Taken out and reset before it is applied, so the text is not applied again on the next
    // update.
    std::string text = std::move(*fileText_);
    fileText_.reset();
    applyDocument(text);
  }
  if (call_ && call_->finished()) {
    // Moving empties call_, so the response is handled once; the local pointer keeps it alive
    // while r refers to it.
    std::shared_ptr<HttpCall> call = std::move(call_);
    const HttpResponse& r = call->response();
    if (r.networkError)
      logWarning(std::string(kLinePrefix) + "the fetch failed (" + r.error + "); the stored values stand");
    else if (r.status < 200 || r.status > 299)
      logWarning(std::string(kLinePrefix) + "the fetch answered HTTP " + std::to_string(r.status) +
                 "; the stored values stand");
    else
      applyDocument(r.body);
  }
}

bool parseRemoteDocument(std::string_view json, std::vector<RemoteMember>& members, std::string& error) {
  members.clear();
  // The document is flat: one value per property, so a little nesting is already not ours.
  constexpr int kMaxDepth = 8;
  JsonFault fault;
  const std::optional<nlohmann::ordered_json> parsed = parseStrictJson(json, kMaxDepth, fault);
  // Faults other than syntax are reported with their own reason; a syntax error shares the message
  // for a document that is not an object.
  if (!parsed && fault.kind != JsonFault::Kind::Syntax) {
    error = "the document is not taken (" + fault.text() + "); nothing applied";
    return false;
  }
  const nlohmann::json doc = parsed ? nlohmann::json(*parsed) : nlohmann::json();
  if (!parsed || !doc.is_object()) {
    error = "the document is not a JSON object; nothing applied";
    return false;
  }
  // This JSON type sorts its keys, so members come in name order, not document order.
  for (auto& [name, member] : doc.items()) members.push_back({name, toRemoteValue(member)});
  return true;
}

size_t RemoteSettings::applyDocument(std::string_view json) {
  std::vector<RemoteMember> members;
  std::string error;
  if (!parseRemoteDocument(json, members, error)) {
    logWarning(std::string(kLinePrefix) + error);
    return 0;
  }
  const auto targets = gameObject().getComponents<RemoteConfigurable>();
  size_t applied = 0;
  for (const auto& [name, value] : members) {
    RemoteApplyResult result = RemoteApplyResult::UnknownName;
    if (value) {
      for (RemoteConfigurable* target : targets) {
        result = target->setRemoteProperty(name, *value);
        // The first component that knows the name settles it, even if it refuses the type; later
        // ones are not asked.
        if (result != RemoteApplyResult::UnknownName) break;
      }
    } else {
      result = RemoteApplyResult::WrongType;
    }
    switch (result) {
      case RemoteApplyResult::Applied: ++applied; break;
      case RemoteApplyResult::UnknownName:
        logWarning(std::string(kLinePrefix) + "no property is named \"" + name + "\"; ignored");
        break;
      case RemoteApplyResult::WrongType:
        logWarning(std::string(kLinePrefix) + "the value of \"" + name + "\" has the wrong type; ignored");
        break;
    }
  }
  return applied;
}

}  // namespace qv
