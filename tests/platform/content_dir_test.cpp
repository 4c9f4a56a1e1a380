// Which content folder the game reads: the variable's, the installed one beside the program,
// else the sources'.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/content_dir.h"
#include "support/temp_env.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ContentDir, PrefersTheVariableThenTheInstallBesideTheProgramThenTheSources) {
  test::TempDir root;
  const fs::path prefix = fs::path(root.path()) / "prefix";
  fs::create_directories(prefix / "bin");
  fs::create_directories(prefix / "share/qovlan");
  const fs::path program = prefix / "bin/qovlan";
  const std::string installed = (prefix / "share/qovlan").string();

  // A prefix without the settings file is no install: a stray empty folder is not content.
  EXPECT_EQ(detail::chooseContentDir("", program, "../share/qovlan", "/src/content"), "/src/content");
  std::ofstream((prefix / "share/qovlan/settings.json").string()) << "{}";
  EXPECT_EQ(detail::chooseContentDir("", program, "../share/qovlan", "/src/content"), installed);
  EXPECT_EQ(detail::chooseContentDir("", program, installed, "/src/content"), installed) << "an absolute data dir";
  EXPECT_EQ(detail::chooseContentDir("/mine", program, "../share/qovlan", "/src/content"), "/mine");
  // A program in the build tree has no share/ beside it.
  EXPECT_EQ(detail::chooseContentDir("", fs::path(root.path()) / "build/app/qovlan", "../share/qovlan", "/src/content"),
            "/src/content");
  EXPECT_EQ(detail::chooseContentDir("", {}, "../share/qovlan", "/src/content"), "/src/content");
}

TEST(ContentDir, TheTestProgramReadsTheSourcesUnlessTheVariableSaysOtherwise) {
  {
    test::EnvOverride unset("QOVLAN_CONTENT_DIR", nullptr);
    EXPECT_EQ(contentDir(), QOVLAN_CONTENT_DIR);
    EXPECT_TRUE(fs::exists(contentDir() + "/settings.json"));
  }
  test::EnvOverride set("QOVLAN_CONTENT_DIR", "/elsewhere");
  EXPECT_EQ(contentDir(), "/elsewhere");
}

}  // namespace
}  // namespace qv
