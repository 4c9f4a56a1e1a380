// The programs' --help texts and manual pages come from one table each: every row shows in
// both, the game's parser takes every option listed, and the roff is safe to render.
#include <gmock/gmock.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/options.h"
#include "app/usage.h"
#include "support/temp_env.h"

namespace qv::app {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

/// A value each option with an argument can take.
std::string sampleValue(std::string_view argument) {
  if (argument == "N") return "3";
  if (argument == "KEY=VALUE") return "a=b";
  if (argument == "JSON") return "{}";
  return "x";
}

TEST(Usage, TheGameParserTakesEveryOptionOfTheTable) {
  for (const UsageRow& row : gameUsage().rows) {
    std::vector<std::string> args{std::string(row.name)};
    if (!row.argument.empty()) args.push_back(sampleValue(row.argument));
    std::string error;
    EXPECT_TRUE(parseOptions(args, error).has_value()) << row.name << ": " << error;
  }
  std::string error;
  EXPECT_FALSE(parseOptions({"--no-such-option"}, error));
}

TEST(Usage, EveryRowIsInTheHelpAndInTheManualPage) {
  for (const ProgramUsage* usage : {&gameUsage(), &saveToolUsage()}) {
    const std::string help = formatHelp(*usage);
    const std::string man = formatManPage(*usage, "1.2.3", "2026-12-24");
    EXPECT_EQ(help.rfind("usage: " + std::string(usage->program) + " ", 0), 0u) << help;
    for (const UsageRow& row : usage->rows) {
      std::string head(row.name);
      if (!row.argument.empty()) head += " " + std::string(row.argument);
      EXPECT_THAT(help, HasSubstr(head));
      // In the page the dashes that start an option are minus signs; those inside it hyphens.
      std::string roffName;
      for (size_t i = 0; i < row.name.size(); ++i)
        roffName += row.name[i] == '-' && (i == 0 || row.name[i - 1] == '-') ? std::string("\\-")
                                                                              : std::string(1, row.name[i]);
      EXPECT_THAT(man, HasSubstr(".TP\n\\fB" + roffName + "\\fR")) << row.name;
    }
    EXPECT_THAT(man, HasSubstr(".TH " + std::string(usage->program == "qovlan" ? "QOVLAN 6" : "QOVLAN-SAVE 1")));
    EXPECT_THAT(man, HasSubstr(" 1.2.3\" \"")) << "the version in the title line";
  }
  EXPECT_EQ(std::string(usageText()), formatHelp(gameUsage()));
}

TEST(Usage, HelpLinesStayWithinTheWidthAndWrapUnderTheirColumn) {
  const std::string help = formatHelp(saveToolUsage());
  size_t start = 0;
  while (start < help.size()) {
    const size_t end = help.find('\n', start);
    EXPECT_LE(end - start, 100u) << help.substr(start, end - start);
    start = end + 1;
  }
  // A long head goes on its own line, its text under the column.
  EXPECT_THAT(help, HasSubstr("  show [--data-dir DIR] [--unreadable] [--raw]\n                          print"));
  EXPECT_THAT(help, HasSubstr("\n      --raw               print the stored Base64"));
}

TEST(Usage, RoffEscapesWhatWouldReadAsRequestsOrEscapes) {
  constexpr std::array rows = {UsageRow{"--x", "", "a \\back slash, one-on-one and -dash"}};
  constexpr std::array sections = {UsageSection{"Notes", ".starts like a request\n\n'so does this"}};
  ProgramUsage usage = gameUsage();
  usage.rows = rows;
  usage.sections = sections;
  const std::string man = formatManPage(usage, "1", "today");
  EXPECT_THAT(man, HasSubstr("a \\eback slash, one-on-one and \\-dash"));
  EXPECT_THAT(man, HasSubstr("\n\\&.starts like a request\n"));
  EXPECT_THAT(man, HasSubstr("\n\\&'so does this\n"));
  EXPECT_THAT(man, Not(HasSubstr("\n.starts")));
}

// groff renders both pages without a warning (when groff is there).
TEST(Usage, GroffRendersThePagesWithoutWarnings) {
  if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "no groff";
  test::TempDir dir;
  for (const ProgramUsage* usage : {&gameUsage(), &saveToolUsage()}) {
    const std::string page = dir.path() + "/page", log = dir.path() + "/log";
    std::ofstream(page) << formatManPage(*usage, "1.0", "2026-12-24");
    ASSERT_EQ(std::system(("groff -man -Tutf8 -ww -z " + page + " 2>" + log).c_str()), 0);
    std::ifstream in(log);
    const std::string warnings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(warnings, "") << usage->program;
  }
}

}  // namespace
}  // namespace qv::app
