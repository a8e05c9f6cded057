#pragma once

#include "system/file_layer.h"

namespace zem::test {

/// The kinds of call a file layer makes.
enum class FileCall { Open, Write, Read, Fsync, Rename, MayWrite, Chown, Any };

/// A file layer of real calls, except that the nth call of one kind (counted from 1; Any counts
/// every call) fails with an errno value. It is used where it was made: its calls count here.
class FailingFiles {
 public:
  FailingFiles(FileCall kind, int nth, int error);
  FailingFiles(const FailingFiles&) = delete;
  FailingFiles& operator=(const FailingFiles&) = delete;

  /// The layer to hand to a write.
  const FileLayer& layer() const { return layer_; }
  /// How many calls of the kind were made so far.
  int calls() const { return calls_; }
  /// Whether the failing call was made.
  bool failed() const { return calls_ >= nth_; }

 private:
  /// Counts a call; true when it is the one to fail, with errno set.
  bool fails(FileCall kind);

  FileCall kind_;
  int nth_;
  int error_;
  int calls_ = 0;
  FileLayer layer_;
};

}  // namespace zem::test
