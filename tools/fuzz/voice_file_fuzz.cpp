// Any bytes as a voice file for the pure reader. What it reads, put into a bank and written
// back as a voice file, must read again as the same contents; and the written file must hold
// the file read as it was (zeros where a short file ended), with the magic in front and the
// index made anew from the records.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "library/librarian.h"
#include "library/load_apply.h"
#include "library/voice_file_bytes.h"
#include "library/voice_file_format.h"

namespace zem::fuzz {
namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::string_view kPath = "FUZZ.A1V";

// The contents piece by piece, the records as one block: compared voice by voice, the
// comparison would cost more than the rest of the run.
bool sameContents(const VoiceFileContents& a, const VoiceFileContents& b) {
  return a.header == b.header && sameBytes(recordBytes(a.set.voices), recordBytes(b.set.voices)) &&
         a.set.drumKits == b.set.drumKits && a.elementsHead == b.elementsHead &&
         a.elements == b.elements;
}

// The written file against the file read: the header with the magic in front, the index made
// from the records, and everything from the records on as the file held it.
void checkWrittenBytes(Bytes written, Bytes file, const VoiceFileContents& read) {
  using namespace voice_file;
  const std::size_t size = read.elements ? kSizeWithElements : kSizeWithoutElements;
  if (written.size() != size) fail("a written voice file has the wrong size");
  if (fileKindOf(written) != FileKind::Voice) {
    fail("a written voice file does not start with the magic");
  }
  if (!readsAs(written.first(kHeader.size).subspan(kMagicLength), file, kMagicLength)) {
    fail("the header changed between read and write");
  }
  if (!sameBytes(written.subspan(kIndex.offset, kIndex.size), indexOf(read.set.voices))) {
    fail("the index does not match the records");
  }
  if (!readsAs(written.subspan(kRecords.offset), file, kRecords.offset)) {
    fail("voices, kits or elements changed between read and write");
  }
}

void checkVoiceFile(Bytes file) {
  // One bank is all a voice file fills; every piece the write uses is replaced by each load.
  static Librarian librarian(smallStore(0));
  const VoiceFileContents read = parseVoiceFile(file);
  if (!readsAs(read.header, file, voice_file::kHeader.offset)) fail("the header misread");

  applyVoiceFile(librarian, 0, read, kPath);
  const std::vector<std::uint8_t> written = voiceFileBytes(librarian, 0, read.elements.has_value());
  checkWrittenBytes(written, file, read);
  // Read again, it is the file read, but for the magic the write puts in front.
  VoiceFileContents again = parseVoiceFile(written);
  if (!readsAs(again.header, written, voice_file::kHeader.offset)) fail("a header misread");
  again.header = read.header;
  if (!sameContents(again, read)) fail("a written voice file reads back as other contents");
}

}  // namespace
}  // namespace zem::fuzz

// AddressSanitizer holds freed memory back from reuse, to catch a use after free. A run here
// frees far less than a megabyte, so a quarantine of one still catches any such use within a
// run, and the 53 KB file written each run then lands in memory still in the cache instead of
// memory not touched for a long while: about a fifth more runs a second.
// NOLINTNEXTLINE(readability-identifier-naming,bugprone-reserved-identifier)
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=1";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zem::fuzz::checkVoiceFile({data, size});
  return 0;
}
