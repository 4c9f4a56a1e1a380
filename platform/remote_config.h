// The remote-settings binding: a JSON document of property names and values, fetched once when
// its scene starts and applied by name to the properties of the components on its object.
//
//   {"p_level_7_health": 140, "isVantroAdsOn": false}
//
// The document comes from the setting "remote_config.url": an http(s) URL (fetched with the
// HTTP client), a file:// URL or a plain file path. No setting, or a fetch that fails, leaves
// every property as it is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine.h"

namespace qv {

class HttpCall;

/// A value of the document: JSON true/false, an integer, a number or a text.
using RemoteValue = std::variant<bool, std::int64_t, double, std::string>;

enum class RemoteApplyResult { Applied, UnknownName, WrongType };

/// A component whose properties the binding may set by name.
class RemoteConfigurable {
 public:
  virtual ~RemoteConfigurable() = default;
  /// Sets the property `name` through its setter, or tells why not.
  virtual RemoteApplyResult setRemoteProperty(std::string_view name, const RemoteValue& value) = 0;
};

/// Put it on the object of the components it configures (every RemoteConfigurable there). When
/// its scene starts it starts the fetch; the answer is applied on the main thread by the
/// every-frame hook, which runs after all start hooks, so the targets have loaded their own
/// state first.
class RemoteSettings : public Component {
 public:
  /// Where the document comes from; empty: the setting "remote_config.url".
  std::string source;

  /// Applies a document now: each member goes to the first target that knows its name. An
  /// unknown name or a value of the wrong type is skipped with a warning line (names only:
  /// values may be private). Returns the number of properties set.
  size_t applyDocument(std::string_view json);
  /// True while a fetch is under way or its answer waits to be applied.
  bool pending() const { return call_ != nullptr || fileText_.has_value(); }

  std::string typeName() const override { return "RemoteSettings"; }

 protected:
  void start() override;
  void update() override;

 private:
  std::shared_ptr<HttpCall> call_;
  std::optional<std::string> fileText_;
};

/// A member of a remote-settings document: its name, and its value when it is of one of the kinds
/// above (none for null, a list or an object, which no property takes).
struct RemoteMember {
  std::string name;
  std::optional<RemoteValue> value;
};

/// Reads a remote-settings document into its members, by name. False, with a one-line reason,
/// for text that is not JSON, nests too deeply, names a key twice or is not an object.
bool parseRemoteDocument(std::string_view json, std::vector<RemoteMember>& members, std::string& error);

/// The file path of a file:// URL or a plain path ("file:///a%20b" → "/a b"); none for another
/// scheme.
std::optional<std::string> remoteConfigFilePath(std::string_view source);

}  // namespace qv
