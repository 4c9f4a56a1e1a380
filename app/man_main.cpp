// qovlan-man: writes the manual pages of qovlan and qovlan-save from the tables their --help
// texts come from. Run by the build: qovlan-man OUTDIR VERSION DATE.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/usage.h"

namespace {

bool writePage(const std::string& dir, const qv::app::ProgramUsage& usage, const char* version, const char* date) {
  const std::string path = dir + "/" + std::string(usage.program) + "." + std::to_string(usage.manSection);
  std::ofstream out(path, std::ios::binary);
  out << qv::app::formatManPage(usage, version, date);
  out.close();
  if (!out) std::fprintf(stderr, "qovlan-man: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: qovlan-man OUTDIR VERSION DATE\n");
    return 2;
  }
  const bool ok = writePage(argv[1], qv::app::gameUsage(), argv[2], argv[3]) &&
                  writePage(argv[1], qv::app::saveToolUsage(), argv[2], argv[3]);
  return ok ? 0 : 1;
}
