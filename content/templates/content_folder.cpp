#include "content/templates/content_folder.h"

#include "platform/content_dir.h"

namespace qv::content {

std::string contentFolder() { return contentDir(); }

}  // namespace qv::content
