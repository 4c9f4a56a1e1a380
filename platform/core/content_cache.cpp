#include "platform/core/content_cache.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <thread>

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[8] = {'Q', 'V', 'C', 'A', 'C', 'H', 'E', '1'};
constexpr std::uint64_t kPrime = 0x100000001b3ull;

struct Header {
  char magic[8];
  std::uint64_t key;
  std::uint64_t size;
  std::uint64_t checksum;
};
static_assert(sizeof(Header) == 32);

/// Names come from content file names; anything that could leave the folder or confuse the
/// entry's own name becomes '_'.
std::string safeName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) c = '_';
  return out.empty() ? std::string("_") : out;
}

std::string hex16(std::uint64_t v) {
  static const char digits[] = "0123456789abcdef";
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = digits[v & 15];
  return s;
}

/// True for "<name>.<16 hex digits>.qvc".
bool isEntryOf(const std::string& file, const std::string& name) {
  const std::string ext = ".qvc";
  if (file.size() != name.size() + 1 + 16 + ext.size()) return false;
  if (file.compare(0, name.size(), name) != 0 || file[name.size()] != '.') return false;
  return file.compare(file.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace

std::uint64_t contentHash(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    h = (h ^ word) * kPrime;
  }
  for (; i < bytes.size(); ++i) h = (h ^ bytes[i]) * kPrime;
  return (h ^ bytes.size()) * kPrime;
}

std::uint64_t contentHash(std::string_view text, std::uint64_t seed) {
  return contentHash(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), seed);
}

std::string ContentCache::pathOf(std::string_view kind, std::string_view name, std::uint64_t key) const {
  return (fs::path(folder_) / safeName(kind) / (safeName(name) + "." + hex16(key) + ".qvc")).string();
}

ContentCache::Found ContentCache::load(std::string_view kind, std::string_view name, std::uint64_t key,
                                       std::vector<std::uint8_t>& payload, std::string& problem) const {
  payload.clear();
  if (!enabled()) return Found::Miss;
  const std::string path = pathOf(kind, name, key);
  std::ifstream in(path, std::ios::binary);
  if (!in) return Found::Miss;
  Header h{};
  if (!in.read(reinterpret_cast<char*>(&h), sizeof h)) {
    problem = "cut short";
    return Found::Damaged;
  }
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != key) {
    problem = "not a cache entry of this content";
    return Found::Damaged;
  }
  std::error_code ec;
  const auto fileSize = fs::file_size(path, ec);
  if (ec || fileSize != sizeof(Header) + h.size) {
    problem = "its size does not match its header";
    return Found::Damaged;
  }
  payload.resize(static_cast<size_t>(h.size));
  if (!in.read(reinterpret_cast<char*>(payload.data()), static_cast<std::streamsize>(payload.size()))) {
    payload.clear();
    problem = "cut short";
    return Found::Damaged;
  }
  if (contentHash(payload) != h.checksum) {
    payload.clear();
    problem = "checksum does not match";
    return Found::Damaged;
  }
  return Found::Hit;
}

bool ContentCache::store(std::string_view kind, std::string_view name, std::uint64_t key,
                         std::span<const std::uint8_t> payload, std::string& problem) const {
  if (!enabled()) return true;
  const fs::path path = pathOf(kind, name, key);
  const fs::path dir = path.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    problem = "cannot create " + dir.string() + ": " + ec.message();
    return false;
  }
  // A name of its own for each writer, so two games starting at once never share a half file.
  std::ostringstream tmpName;
  tmpName << path.filename().string() << ".tmp" << ::getpid() << "-" << std::hash<std::thread::id>()(std::this_thread::get_id());
  const fs::path tmp = dir / tmpName.str();
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.size = payload.size();
    h.checksum = contentHash(payload);
    out.write(reinterpret_cast<const char*>(&h), sizeof h);
    out.write(reinterpret_cast<const char*>(payload.data()), static_cast<std::streamsize>(payload.size()));
    out.close();
    if (!out) {
      fs::remove(tmp, ec);
      problem = "cannot write " + tmp.string();
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    problem = "cannot write " + path.string() + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  // Entries made from earlier versions of this content are of no more use.
  const std::string own = path.filename().string(), name_ = safeName(name);
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file != own && isEntryOf(file, name_)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
  return true;
}

}  // namespace qv
