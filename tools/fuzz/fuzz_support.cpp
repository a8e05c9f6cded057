#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zem::fuzz {

CommandConsole::CommandConsole() {
  console.switchTo43Rows();
  console.setColours(Colour::Cyan, Colour::Black);
  console.setTextWindow(37, 42);
  console.moveCursor(42, 1);
}

namespace {

class ScopedFolder {
 public:
  ScopedFolder() {
    // A folder in memory where there is one: on a journalling disk every file rewritten in
    // place waits for the journal, which would make the file I/O most of each run.
    const std::filesystem::path inMemory = "/dev/shm";
    std::error_code error;
    const std::filesystem::path base = std::filesystem::is_directory(inMemory, error)
                                           ? inMemory
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "zembrava-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) fail("no temporary folder");
    path_ = pattern;
  }
  ~ScopedFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScopedFolder(const ScopedFolder&) = delete;
  ScopedFolder& operator=(const ScopedFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

const std::filesystem::path& workFolder() {
  static const ScopedFolder folder;
  return folder.path();
}

InWorkFolder::InWorkFolder() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(workFolder());
}

InWorkFolder::~InWorkFolder() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

void fail(const char* why) {
  std::fprintf(stderr, "fuzz check failed: %s\n", why);
  std::abort();
}

}  // namespace zem::fuzz
