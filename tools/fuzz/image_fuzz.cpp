// Any bytes as a floppy image: parsed, walked (which lists every folder), every file read,
// the free space counted and the whole disk checked. A disk the check passes must read whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "images/fat_image.h"
#include "images/image_check.h"

namespace zem::fuzz {
namespace {

// Each lookup by path lists every folder on the way; the first two walked paths cover that
// code, and looking up every path of a large garbage folder would make a run quadratic.
constexpr int kPathLookups = 2;

class Sweep : public ImageVisitor {
 public:
  explicit Sweep(const FatImage& image) : image_(image) {}

  void file(std::string_view path, const DirEntry& entry) override {
    const auto contents = image_.read(entry);
    if (contents && contents->size() != entry.size) fail("a file read to another size");
    if (!contents) ++unreadable_;
    if (lookups_++ < kPathLookups) image_.read(path);
  }
  // The walk itself lists every folder it meets.
  void folder(std::string_view path, const DirEntry&) override {
    if (lookups_++ < kPathLookups) image_.list(path);
  }
  void unreadable(std::string_view, ReadFault fault) override {
    if (describe(fault).empty()) fail("a fault without a reason");
    ++unreadable_;
  }

  int unreadableCount() const { return unreadable_; }

 private:
  const FatImage& image_;
  int unreadable_ = 0;
  int lookups_ = 0;
};

void sweep(const FatImage& image) {
  const FatGeometry& geometry = image.geometry();
  if (image.freeBytes() > std::uint64_t{geometry.clusterCount} * geometry.clusterBytes()) {
    fail("more free bytes than the disk holds");
  }
  Sweep sweep(image);
  image.walk(sweep);
  const auto fault = checkImage(image);
  if (!fault && sweep.unreadableCount() > 0) fail("a disk that passes the check did not read");
  if (fault && describe(*fault).empty()) fail("a check fault without a reason");
}

}  // namespace
}  // namespace zem::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zem;
  const auto image = FatImage::parse(ImageBytes(data, data + size));
  if (image) {
    fuzz::sweep(*image);
  } else if (describe(image.error()).empty()) {
    fuzz::fail("a refusal without a reason");
  }
  return 0;
}
