#include "content/templates/content_folder.h"

#include <cstdlib>

namespace qv::content {

std::string contentFolder() {
  if (const char* dir = std::getenv("QOVLAN_CONTENT_DIR")) return dir;
  return QOVLAN_CONTENT_DIR;
}

}  // namespace qv::content
