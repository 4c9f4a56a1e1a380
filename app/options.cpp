/*
 * Turns the argument list into an Options value or a one-line message. One pass fills the fields,
 * with the local value() stepping over the operand of an option that takes one. The checks on
 * combinations run after it, so the order on the command line makes no difference to them. A
 * repeated option overwrites its earlier value, while settings pile up in the order given.
 */
#include "app/options.h"

#include <charconv>

#include "app/usage.h"

namespace qv::app {
namespace {

// Takes the text only when from_chars used all of it: "12" passes, while "12x", " 12", an empty
// text and a number too large for T fail. An unsigned T refuses a minus sign as well, so --seed -1
// is an error.
template <class T>
bool parseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A single dash is not enough, so that "--frames -5" reaches the number check and gets its message
// about the range.
bool looksLikeOption(const std::string& arg) { return arg.rfind("--", 0) == 0 || arg == "-h"; }

}  // namespace

const char* usageText() {
  // Static, so that the pointer handed out stays valid after the call.
  static const std::string text = formatHelp(gameUsage());
  return text.c_str();
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A value never starts like an option: `--data-dir --trace` is a forgotten value, not a
    // folder named "--trace".
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      if (looksLikeOption(args[i + 1])) {
        error = a + " needs a value, not the option " + args[i + 1];
        return false;
      }
      // Moves the outer loop's index too, so that the operand is not read as an option on the next
      // turn.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      std::int64_t n = 0;
      if (!parseNumber(v, n) || n < 0) {
        error = "--frames needs a whole number of 0 or more, not \"" + v + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      std::uint64_t n = 0;
      if (!parseNumber(v, n)) {
        error = "--seed needs a whole number of 0 or more, not \"" + v + "\"";
        return std::nullopt;
      }
      o.seed = n;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
      // An empty argument ("" in a shell) counts as a value for value(), so it has to be caught
      // here.
      if (o.dataDir.empty()) {
        error = "--data-dir needs a folder";
        return std::nullopt;
      }
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--script") {
      if (!value(o.scriptFile)) return std::nullopt;
      if (o.scriptFile.empty()) {
        error = "--script needs a file";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
      if (o.screenshot.empty()) {
        error = "--screenshot needs a file";
        return std::nullopt;
      }
    } else if (a == "--replay" || a == "--record") {
      std::string& file = a == "--replay" ? o.replayFile : o.recordFile;
      if (!value(file)) return std::nullopt;
      if (file.empty()) {
        error = a + " needs a file";
        return std::nullopt;
      }
    } else if (a == "--notification-intent") {
      if (!value(v)) return std::nullopt;
      o.notificationIntent = v;
    } else if (a == "--setting") {
      if (!value(v)) return std::nullopt;
      auto eq = v.find('=');
      // The first '=' splits: "a=b=c" is key "a" with value "b=c", "a=" sets an empty value and
      // "=b" is refused.
      if (eq == std::string::npos || eq == 0) {
        error = "--setting needs KEY=VALUE, not \"" + v + "\"";
        return std::nullopt;
      }
      o.settings.emplace_back(v.substr(0, eq), v.substr(eq + 1));
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // The seed is tested for being given, not for its value, so --seed 0 clashes too. With several
  // clashes, the first in the chain is named.
  if (!o.replayFile.empty()) {
    // The file decides the scene, the seed, the settings and every input.
    const char* clash = !o.recordFile.empty() ? "--record" : !o.scriptFile.empty() ? "--script" : o.bot ? "--bot"
                        : o.seed ? "--seed" : !o.settings.empty() ? "--setting" : nullptr;
    if (clash) {
      error = std::string("--replay plays what its file holds: it does not go with ") + clash;
      return std::nullopt;
    }
  }
  if (!o.screenshot.empty()) {
    if (o.headless) {
      error = "--screenshot draws the window: it does not go with --headless";
      return std::nullopt;
    }
    if (o.frames == 0) {
      error = "--screenshot needs at least one frame";
      return std::nullopt;
    }
    // Without --frames the count is still -1, which would run until the player quits; a picture
    // needs just one frame.
    if (o.frames < 0) o.frames = 1;
  }
  return o;
}

}  // namespace qv::app
