// The image downloader against the test portal: 10,000 requests over 500
// addresses of 200 x 200 JPEG pictures. The first pass runs cold, in bursts
// of requests that ask for the same addresses at once (each address must be
// fetched once: never again while its fetch runs); the second starts with an
// empty memory, so each address's first request is a disk hit and the rest
// are memory hits, each request waited for on its own. Goals: memory hits
// p95 at most 0.05 ms, disk hits p95 at most 2 ms, no address fetched twice
// while its first fetch runs.
//
//   image_cache_bench [--requests=N] [--addresses=N] [--side=PIXELS] [--burst=N]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "bench_options.h"
#include "NetWorks/http/image_fetcher.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/web_image_manager.h"
#include "portal-server/portal_server.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using platform::ui::ImagePtr;
using platform::ui::WebImageCacheType;
using platform::ui::WebImageManager;

namespace {

struct Options {
  int requests = 10000;
  int addresses = 500;
  int side = 200;
  int burst = 200;
};

Options parse(int argc, char** argv) {
  Options o;
  bench::readIntOptions(argc, argv, {{"--requests=", &o.requests, 1}, {"--addresses=", &o.addresses, 1},
                                     {"--side=", &o.side, 8}, {"--burst=", &o.burst, 1}});
  return o;
}

// A picture with something in it, different for each address.
std::string jpegPicture(int index, int side) {
  platform::ui::Canvas canvas(side, side);
  canvas.fill(platform::ui::Color::rgb255(40 + index * 37 % 200, 60 + index * 53 % 180, 90 + index * 71 % 160));
  for (int k = 0; k < 6; ++k) {
    const double x = (index * 13 + k * 29) % side, y = (index * 7 + k * 41) % side;
    canvas.fillRect(platform::ui::Rect(x, y, side / 5.0, side / 7.0), platform::ui::Color::rgb255(250 - k * 30, k * 40, 128));
  }
  return canvas.image()->jpegData(0.85).value_or("");
}

// Counts the fetches of each address and those that start while the same
// address's fetch still runs.
struct FetchWatch {
  std::mutex mutex;
  std::map<std::string, int> running;
  int fetches = 0;
  int overlapping = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  const fs::path home = fs::temp_directory_path() / ("image-cache-bench-" + std::to_string(::getpid()));
  fs::remove_all(home);
  platform::Paths::setHomeFolder(home);

  portalserver::PortalServer server;
  if (server.start() <= 0) {
    std::fprintf(stderr, "image_cache_bench: the test portal did not start\n");
    return 1;
  }
  std::vector<std::string> urls;
  size_t bytes = 0;
  for (int i = 0; i < o.addresses; ++i) {
    std::string jpeg = jpegPicture(i, o.side);
    bytes += jpeg.size();
    const std::string path = "/bench/pictures/p" + std::to_string(i) + ".jpg";
    server.setFile(path, std::move(jpeg));
    urls.push_back(server.baseUrl() + path);
  }

  networks::installImageFetcher();
  const WebImageManager::Fetcher portal = WebImageManager::fetcher();
  FetchWatch watch;
  WebImageManager::Fetcher watched = [&watch, portal](const std::string& url, double timeout, size_t maxBytes,
                                                      std::function<void(std::optional<WebImageManager::FetchAnswer>)> done) {
    {
      std::lock_guard<std::mutex> lock(watch.mutex);
      ++watch.fetches;
      if (watch.running[url]++ > 0) ++watch.overlapping;
    }
    portal(url, timeout, maxBytes, [&watch, url, done](std::optional<WebImageManager::FetchAnswer> answer) {
      {
        std::lock_guard<std::mutex> lock(watch.mutex);
        --watch.running[url];
      }
      done(std::move(answer));
    });
  };

  std::mt19937 random(20260318);
  std::uniform_int_distribution<int> pick(0, o.addresses - 1);
  std::vector<int> order(static_cast<size_t>(o.requests));
  for (auto& i : order) i = pick(random);
  // Every address at least once, so that the second pass sees each on disk.
  for (int i = 0; i < std::min(o.addresses, o.requests); ++i) order[static_cast<size_t>(i * (o.requests / std::max(1, std::min(o.addresses, o.requests))))] = i;

  WebImageManager::Config config;
  config.diskFolder = platform::Paths::cachesFolder() / "WebImageCache";
  int failed = 0;

  // Pass 1, cold, in bursts.
  std::vector<double> memoryHits, diskHits, misses;
  {
    WebImageManager manager(config);
    manager.setOwnFetcher(watched);
    for (size_t start = 0; start < order.size(); start += static_cast<size_t>(o.burst)) {
      const size_t end = std::min(order.size(), start + static_cast<size_t>(o.burst));
      std::atomic<size_t> pending{end - start};
      for (size_t k = start; k < end; ++k) {
        const auto asked = Clock::now();
        manager.downloadWithURL(urls[static_cast<size_t>(order[k])], {},
                                [&, asked](ImagePtr image, WebImageCacheType from, const std::string&) {
                                  const double ms = bench::millisSince(asked);
                                  if (!image) ++failed;
                                  (from == WebImageCacheType::Memory ? memoryHits : misses).push_back(ms);
                                  --pending;
                                });
      }
      const auto limit = Clock::now() + std::chrono::seconds(60);
      while (pending > 0 && Clock::now() < limit) platform::RunLoop::main().runUntilIdle();
      if (pending > 0) {
        std::fprintf(stderr, "image_cache_bench: requests did not end\n");
        return 1;
      }
    }
  }
  const std::vector<double> coldMemoryHits = memoryHits;
  memoryHits.clear();

  // Pass 2: an empty memory over the filled disk, one request at a time.
  {
    WebImageManager manager(config);
    manager.setOwnFetcher(watched);
    for (int index : order) {
      bool done = false;
      const auto asked = Clock::now();
      manager.downloadWithURL(urls[static_cast<size_t>(index)], {},
                              [&, asked](ImagePtr image, WebImageCacheType from, const std::string&) {
                                const double ms = bench::millisSince(asked);
                                if (!image) ++failed;
                                if (from == WebImageCacheType::Memory) memoryHits.push_back(ms);
                                else if (from == WebImageCacheType::Disk) diskHits.push_back(ms);
                                else misses.push_back(ms);
                                done = true;
                              });
      const auto limit = Clock::now() + std::chrono::seconds(10);
      while (!done && Clock::now() < limit) platform::RunLoop::main().runUntilIdle();
    }
  }
  networks::uninstallImageFetcher();
  server.stop();
  fs::remove_all(home);

  std::printf("image cache: %d requests over %d addresses of %d x %d JPEG pictures (%zu bytes in all)\n",
              o.requests, o.addresses, o.side, o.side, bytes);
  std::printf("image cache: cold pass in bursts of %d: %zu not from memory (p95 %.3f ms), %zu memory hits (p95 %.4f ms)\n",
              o.burst, misses.size(), bench::percentile(misses, 0.95), coldMemoryHits.size(), bench::percentile(coldMemoryHits, 0.95));
  std::printf("image cache: memory hit p95 %.4f ms, p50 %.4f ms over %zu (goal: at most 0.05 ms)\n",
              bench::percentile(memoryHits, 0.95), bench::percentile(memoryHits, 0.5), memoryHits.size());
  std::printf("image cache: disk hit p95 %.3f ms, p50 %.3f ms over %zu (goal: at most 2 ms)\n",
              bench::percentile(diskHits, 0.95), bench::percentile(diskHits, 0.5), diskHits.size());
  std::printf("image cache: %d fetches for %d addresses, %d fetched again while their fetch ran (goal: at most 0)\n",
              watch.fetches, o.addresses, watch.overlapping);
  if (failed) std::printf("image cache: %d requests failed\n", failed);
  return failed ? 1 : 0;
}
