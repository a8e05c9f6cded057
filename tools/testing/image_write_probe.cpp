// Writes a file into a disk image as Write File does, for the end-to-end test that ends such
// writes with kill -9 at random moments. Like the librarian's start, it first sweeps away the
// temporary files that runs ended by force left in the working folder.
//
// Usage: image_write_probe [TYPED_PATH SOURCE_FILE]
//   with no arguments, only the sweep; otherwise the bytes of SOURCE_FILE are written to
//   TYPED_PATH (for instance DSKA0000.IMG/TARGET.A1V) through the storage layer, and the exit
//   status is 0 when the write succeeded, 1 with the reason on standard error when it failed.
#include <cstdio>
#include <system_error>

#include "library/voice_file_format.h"
#include "storage/typed_files.h"
#include "system/file_bytes.h"
#include "system/temporary_file.h"

int main(int argc, char** argv) {
  zem::removeStaleTemporaryFiles(".");
  if (argc == 1) return 0;
  if (argc != 3) {
    std::fprintf(stderr, "usage: image_write_probe [TYPED_PATH SOURCE_FILE]\n");
    return 2;
  }
  const zem::FileBytes source = zem::readWholeFile(argv[2], zem::kLargestFileSize);
  if (source.status != zem::FileBytes::Status::Read) {
    std::fprintf(stderr, "image_write_probe: cannot read %s\n", argv[2]);
    return 2;
  }
  if (const std::error_code error = zem::writeTypedFile(argv[1], source.bytes)) {
    std::fprintf(stderr, "image_write_probe: %s\n", error.message().c_str());
    return 1;
  }
  return 0;
}
