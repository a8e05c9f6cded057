#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "system/file_descriptor.h"
#include "system/file_layer.h"
#include "system/signal_cleanup.h"

namespace zem {

/// Whether a name is one this program gives its temporary files: ".zembrava-", digits, ".tmp".
bool isTemporaryFileName(std::string_view name);

/// A new file in a folder, made to take another file's place. While it lives it is locked, so
/// that the start-up sweep of another run leaves it alone, and a signal that ends the program
/// removes it; it is removed when it goes unless it was renamed into place.
class TemporaryFile {
 public:
  /// Makes the file; fd() is -1 and error() says why when that fails.
  TemporaryFile(const FileLayer& files, const std::filesystem::path& folder);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  /// The descriptor to write and read the file through.
  int fd() const { return fd_.get(); }
  /// Why the file could not be made; none when it was.
  std::error_code error() const { return error_; }
  /// Where the file stands.
  const std::filesystem::path& path() const { return path_; }
  /// Closes the descriptor now, so that an error of the close itself is seen; the lock stays.
  bool close();
  /// The file now stands under the target's name: it is no longer removed.
  void renamed();
  /// Syncs the file, gives it the name `target` in its folder without ever replacing a file
  /// there (file_exists when one is; see moveWithoutReplacing), and syncs the folder. The error
  /// of the step that failed, when the file is still this one to remove; none once it is in
  /// place. The lock stays until the end.
  std::error_code moveInPlace(const std::filesystem::path& target);

 private:
  bool lockAgainstSweeps();
  void closeAll();

  std::filesystem::path path_;
  FileDescriptor fd_;
  FileDescriptor lock_;  ///< a second descriptor of the file, which holds its lock until the end
  std::error_code error_;
  std::optional<RemoveOnSignal> removeOnSignal_;
};

/// Removes what runs of this program that were ended by force left in a folder: regular files
/// with the temporary files' name that no running program holds locked.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace zem
