#include "platform/qt/ImageBuffers.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace tova::qtp {

namespace {

// Enough for the images one picture change lets go of (screen, buffers and
// the text layer); more would only hold memory.
constexpr std::size_t kKeptByDefault = 3;

// Every buffer starts with its size, so that it can be matched when it comes
// back; the pixels follow, aligned as malloc aligns.
struct alignas(std::max_align_t) Header {
  std::size_t bytes;
};

struct FreeList {
  std::mutex mu;
  std::vector<Header*> buffers;
  std::size_t kept = kKeptByDefault;  // buffers kept at most
};
FreeList& freeList() {
  static auto* list = new FreeList;  // outlives every image, even at exit
  return *list;
}

void giveBack(void* info) {
  auto* h = static_cast<Header*>(info);
  FreeList& list = freeList();
  Header* oldest = nullptr;
  {
    // The buffer let go last is the likeliest to be wanted next: when the
    // list is full the oldest one goes.
    std::lock_guard<std::mutex> lock(list.mu);
    if (list.buffers.size() >= list.kept) {
      oldest = list.buffers.front();
      list.buffers.erase(list.buffers.begin());
    }
    list.buffers.push_back(h);
  }
  std::free(oldest);
}

// A new buffer's pages are made present in one call rather than one fault
// per page as the pixels are first written: on some machines a page fault
// costs as much as filling the page, and a screen-sized image has 320 of
// them. Pages already present (memory the heap had before) cost nothing
// more; a kernel without the call simply faults them in as before.
void populate(void* start, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  if (bytes < 64 * page) return;
  const auto from = (reinterpret_cast<std::uintptr_t>(start) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(start) + bytes) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)start;
  (void)bytes;
#endif
}

Header* takeBuffer(std::size_t bytes) {
  FreeList& list = freeList();
  {
    std::lock_guard<std::mutex> lock(list.mu);
    for (auto it = list.buffers.begin(); it != list.buffers.end(); ++it) {
      if ((*it)->bytes == bytes) {
        Header* h = *it;
        list.buffers.erase(it);
        return h;
      }
    }
  }
  auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + bytes));
  if (!h) throw std::bad_alloc();
  h->bytes = bytes;
  populate(h + 1, bytes);
  return h;
}

}  // namespace

QImage bufferedImage(int w, int h) {
  if (w <= 0 || h <= 0) return QImage(w, h, QImage::Format_RGB32);
  const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  Header* header = takeBuffer(bytes);
  auto* pixels = reinterpret_cast<uchar*>(header + 1);
  return QImage(pixels, w, h, w * 4, QImage::Format_RGB32, &giveBack, header);
}

QImage bufferedCopy(const QImage& image) {
  if (image.isNull() || image.format() != QImage::Format_RGB32) return image.copy();
  QImage out = bufferedImage(image.width(), image.height());
  const std::size_t row = static_cast<std::size_t>(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y) std::memcpy(out.scanLine(y), image.constScanLine(y), row);
  return out;
}

void keepFreeImageBuffers(std::size_t count) {
  std::vector<Header*> gone;
  {
    FreeList& list = freeList();
    std::lock_guard<std::mutex> lock(list.mu);
    list.kept = count;
    while (list.buffers.size() > count) {
      gone.push_back(list.buffers.front());
      list.buffers.erase(list.buffers.begin());
    }
  }
  for (Header* h : gone) std::free(h);
}

int freeImageBuffers() {
  FreeList& list = freeList();
  std::lock_guard<std::mutex> lock(list.mu);
  return static_cast<int>(list.buffers.size());
}

}  // namespace tova::qtp
