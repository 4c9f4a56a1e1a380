// qovlan-save: the save inspector for players and support. Turns the stored profile value into
// JSON and back, and dumps any MS-NRBF stream. `qovlan-save --help` lists the commands.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/usage.h"
#include "game/state/base64.h"
#include "game/state/nrbf_reader.h"
#include "game/state/prefstash_serialize.h"
#include "game/state/profile_codec.h"
#include "game/state/profile_json.h"
#include "platform/desktop/sqlite_store.h"
#include "platform/kvstore.h"
#include "platform/log.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

// The key of the key-value store that holds the profile.
constexpr const char* kProfileKey = ".testArKit";

int usage(const std::string& problem) {
  std::fprintf(stderr, "qovlan-save: %s (see qovlan-save --help)\n", problem.c_str());
  return kBadUsage;
}

// The problem as one line of bounded length: text from a hostile stream must not break the
// one-line promise or flood the terminal.
std::string oneLine(const std::string& text) {
  constexpr size_t kMax = 1000;
  std::string out;
  for (char c : text.substr(0, kMax)) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  if (text.size() > kMax) out += "...";
  return out;
}

int badInput(const std::string& problem) {
  std::fprintf(stderr, "qovlan-save: %s\n", oneLine(problem).c_str());
  return kBadInput;
}

// The reader refuses streams past 16 MiB anyway; this bounds what is held before it gets to say so.
constexpr size_t kMaxInput = 64u << 20;

// All of standard input, or none when it is longer than kMaxInput.
std::optional<std::string> readStdin() {
  std::string text;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    if (text.size() + n > kMaxInput) return std::nullopt;
    text.append(buffer, n);
  }
  return text;
}

const char kInputTooLong[] = "standard input is longer than 64 MiB";

void print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

int decode() {
  auto input = readStdin();
  if (!input) return badInput(kInputTooLong);
  std::string error;
  auto user = Wux::decodeProfile(*input, &error);
  if (!user) return badInput(error);
  print(Wux::profileToJson(*user));
  return kOk;
}

int encode() {
  auto input = readStdin();
  if (!input) return badInput(kInputTooLong);
  std::string error;
  auto user = Wux::profileFromJson(*input, &error);
  if (!user) return badInput(error);
  print(Wux::encodeProfile(*user));
  return kOk;
}

int dump() {
  auto input = readStdin();
  if (!input) return badInput(kInputTooLong);
  std::string error;
  auto bytes = Wux::base64Decode(*input, &error);
  if (!bytes) return badInput(error);
  auto graph = Wux::nrbf::readNrbf(*bytes, &error);
  if (!graph) return badInput(error);
  auto json = Wux::graphToJson(*graph, &error);
  if (!json) return badInput(error);
  print(*json);
  return kOk;
}

// A copy of a store's files in a fresh temporary folder, removed again at the end.
class StoreCopy {
 public:
  StoreCopy(const fs::path& dataDir, const std::string& fileName) {
    std::string pattern = (fs::temp_directory_path() / "qovlan-save-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    std::error_code ec;
    // The write-ahead log holds what has not been checkpointed into the file yet.
    for (const char* suffix : {"", "-wal"}) {
      fs::path from = dataDir / (fileName + suffix);
      if (fs::exists(from)) fs::copy_file(from, dir_ / (fileName + suffix), ec);
      if (ec) {
        error_ = "cannot copy " + from.string() + ": " + ec.message();
        return;
      }
    }
  }
  ~StoreCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  StoreCopy(const StoreCopy&) = delete;
  StoreCopy& operator=(const StoreCopy&) = delete;

  const fs::path& dir() const { return dir_; }
  /// Why the copy failed; empty when it worked.
  std::string error() const { return dir_.empty() ? "cannot make a temporary folder" : error_; }

 private:
  fs::path dir_;
  std::string error_;
};

// The values of the store in `dataDir`, read from a copy: opening a store may create, repair or
// move files, and an inspector must leave the player's data exactly as it was. None, with the
// exit status in `status`, when it cannot be read.
std::optional<qv::SqliteStore::Map> readStore(std::string dataDir, int& status) {
  if (dataDir.empty()) dataDir = qv::defaultDataDir();
  const std::string fileName = "prefs.db";
  const fs::path file = fs::path(dataDir) / fileName;
  if (!fs::exists(file)) {
    status = badInput("no key-value store " + file.string());
    return std::nullopt;
  }
  StoreCopy copy(dataDir, fileName);
  if (!copy.error().empty()) {
    status = badInput(copy.error());
    return std::nullopt;
  }
  // The store's own lines would name the copy, a folder gone when this program ends: they are
  // said again with the player's folder in its place.
  std::vector<std::pair<qv::LogLevel, std::string>> lines;
  qv::setStderrLogEnabled(false);
  const int sink = qv::addLogSink([&lines](qv::LogLevel level, std::string_view text) { lines.emplace_back(level, text); });
  qv::SqliteStore store(copy.dir().string(), fileName);
  qv::removeLogSink(sink);
  qv::setStderrLogEnabled(true);
  if (!store.unreadableReason().empty()) {
    status = badInput("the key-value store " + file.string() + " cannot be read (" + store.unreadableReason() +
                      "); the game will set it aside and start a fresh one");
    return std::nullopt;
  }
  for (auto& [level, text] : lines) {
    for (size_t at; (at = text.find(copy.dir().string())) != std::string::npos;)
      text.replace(at, copy.dir().string().size(), dataDir);
    std::fprintf(stderr, "qovlan-save: %s: %s\n", qv::logLevelName(level), oneLine(text).c_str());
  }
  return store.values();
}

int coins(const std::vector<std::string>& args) {
  std::string dataDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" && i + 1 < args.size())
      dataDir = args[++i];
    else
      return usage("coins: unexpected argument " + args[i]);
  }
  int status = kOk;
  auto values = readStore(dataDir, status);
  if (!values) return status;
  auto it = values->find("_loser");
  const int* balance = it == values->end() ? nullptr : std::get_if<int>(&it->second);
  print(std::to_string(balance ? *balance : 0));
  return kOk;
}

int show(const std::vector<std::string>& args) {
  std::string dataDir;
  std::string key = kProfileKey;
  bool raw = false;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data-dir" && i + 1 < args.size()) {
      dataDir = args[++i];
    } else if (args[i] == "--unreadable") {
      key = Wux::PrefstashSerialize::unreadableKey(kProfileKey);
    } else if (args[i] == "--raw") {
      raw = true;
    } else {
      return usage("show: unexpected argument " + args[i]);
    }
  }
  int status = kOk;
  auto values = readStore(dataDir, status);
  if (!values) return status;
  const fs::path file = fs::path(dataDir.empty() ? qv::defaultDataDir() : dataDir) / "prefs.db";
  auto it = values->find(key);
  const std::string* stored = it == values->end() ? nullptr : std::get_if<std::string>(&it->second);
  if (!stored) return badInput("no profile stored under " + key + " in " + file.string());
  const std::string& text = *stored;
  if (raw) {
    print(text);
    return kOk;
  }
  std::string error;
  auto user = Wux::decodeProfile(text, &error);
  if (!user) return badInput("the stored profile is unreadable: " + error + " (--raw prints it as stored)");
  print(Wux::profileToJson(*user));
  return kOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage("no command given");
  const std::string command = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    std::fputs(qv::app::formatHelp(qv::app::saveToolUsage()).c_str(), stdout);
    return kOk;
  }
  if (command == "show") return show(rest);
  if (command == "coins") return coins(rest);
  if (!rest.empty()) return usage(command + ": unexpected argument " + rest[0]);
  if (command == "decode") return decode();
  if (command == "encode") return encode();
  if (command == "dump") return dump();
  return usage("unknown command " + command);
}
