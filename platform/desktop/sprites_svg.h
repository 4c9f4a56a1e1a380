// Sprites from SVG files: rasterised by librsvg off the main thread, kept in the content cache,
// and uploaded as GL textures a few at a time on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/content_cache.h"
#include "platform/core/job_queue.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace qv {

struct UiDrawList;

/// Pixels with straight (not premultiplied) alpha, RGBA bytes, top row first.
struct RgbaImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  const std::uint8_t* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// Rasterises SVG text at `scale` times its intrinsic size; false with a reason when librsvg
/// cannot read it or it has no size.
bool rasterizeSvg(std::string_view svg, float scale, RgbaImage& out, std::string& error);
bool rasterizeSvgFile(const std::string& path, float scale, RgbaImage& out, std::string& error);

/// Gives fully transparent pixels the colour of their visible neighbours, so that filtering at
/// the edge of a shape blends towards its own colour instead of black.
void bleedEdges(RgbaImage& image, int passes = 2);

/// The pixels of one sprite as the game uploads them: from the cache when an entry made from
/// the same SVG text is there, else rasterised (with bled edges) and stored. Pure work on files
/// and memory, for any thread. `notes` gets the warning lines to log (a damaged cache entry,
/// one that cannot be written); false with the reason when the SVG cannot be rasterised.
struct SpritePixels {
  RgbaImage image;
  std::vector<RgbaImage> mips;  // levels 1, 2, ... down to 1×1 (mipChain)
  bool fromCache = false;
  std::vector<std::string> notes;
};
bool makeSpritePixels(const std::string& name, const std::string& svgPath, float scale, const ContentCache& cache,
                      SpritePixels& out, std::string& error);

/// The GL textures of the content sprites; they live as long as this object (and its context).
///
/// Sprites are registered with their sizes at once, so layouts never move; their pixels are
/// made on the job queue and uploaded at the start of later frames, within a time budget. A
/// sprite without pixels yet has `pixelsPending` set and is drawn as nothing. Main thread only.
class SpriteTextures : public EngineSystem {
 public:
  /// Main-thread time a frame may spend uploading (one upload always goes through).
  static constexpr double kUploadBudgetSeconds = 0.004;
  /// Sprites queued, being made or made but not uploaded, at most (those a draw list asks for
  /// go beyond): the workers run ahead of the uploads, and each made sprite waits in memory.
  static constexpr size_t kInFlight = 12;

  SpriteTextures() = default;
  ~SpriteTextures() override;
  SpriteTextures(const SpriteTextures&) = delete;
  SpriteTextures& operator=(const SpriteTextures&) = delete;

  /// Registers every SVG of `dir` as a sprite (addSpriteFiles) and queues its pixels on `jobs`
  /// (rasterScale × its size), through `cache`. Returns the number of sprites. Once the queue
  /// is gone (the game quits) the sprites still waiting stay without pixels.
  int start(Resources& resources, const std::string& dir, const std::shared_ptr<JobQueue>& jobs, ContentCache cache,
            float rasterScale = 2);
  /// Uploads what the workers have made, within the budget. Needs the current GL context.
  void beginFrame(Engine& engine) override;
  /// Moves the sprites of a draw list that have no pixels yet to the front of the queue.
  void wantDrawn(const UiDrawList& list);
  /// Waits for every sprite's pixels and uploads them all now (pictures that must be exact).
  void finishAll();

  /// Sprites still without their texture (queued, being made, or waiting for upload).
  int pending() const { return static_cast<int>(waiting_); }
  /// Sprites done with (a texture, or a warning that there is none): it only grows.
  std::uint64_t finished() const { return sprites_.size() - waiting_; }
  /// Sprites with a texture, and how many of them came from the cache.
  int loaded() const { return loaded_; }
  int fromCache() const { return fromCache_; }
  /// The longest a frame spent uploading, in seconds.
  double longestUpload() const { return longestUpload_; }

 private:
  struct Result {
    size_t index;
    bool ok;
    SpritePixels pixels;
    std::string error;
  };
  void upload(Result& result);
  void collect(bool wait);
  void submit(JobQueue& jobs, size_t index);
  void submitMore(JobQueue& jobs);

  std::vector<std::shared_ptr<Sprite>> sprites_;
  std::vector<bool> requested_;  // moved forward once already
  std::vector<bool> submitted_;  // queued on the jobs
  size_t nextToSubmit_ = 0;      // the next to queue in order
  size_t inFlight_ = 0;          // queued and not uploaded yet
  ContentCache cache_{""};
  float rasterScale_ = 2;
  std::vector<std::uint32_t> textures_;
  std::shared_ptr<Mailbox<Result>> mailbox_ = std::make_shared<Mailbox<Result>>();
  std::vector<Result> ready_;  // made, not uploaded yet
  std::unordered_map<const Sprite*, size_t> indexOf_;
  std::weak_ptr<JobQueue> jobs_;
  size_t waiting_ = 0;
  int loaded_ = 0, fromCache_ = 0;
  double longestUpload_ = 0;
};

/// The smaller levels of an image for mipmapping, each half the last (2×2 averages), down to
/// 1×1. Made on the CPU, so that no upload waits for the driver to make them.
std::vector<RgbaImage> mipChain(const RgbaImage& base);

/// Uploads straight RGBA pixels as a GL texture (linear filtering, clamped), with mipmaps made
/// by the driver when asked.
std::uint32_t uploadTexture(const RgbaImage& image, bool mipmaps);
/// The same with the given smaller levels (none: no mipmaps).
std::uint32_t uploadTexture(const RgbaImage& image, const std::vector<RgbaImage>& mips);

}  // namespace qv
