#pragma once

#include <sys/types.h>

#include <string_view>

namespace zem {

/// The "lpt1:" device: a job for the system's print spooler (`lp -s`), fed through a pipe.
/// The spooler's own output goes to /dev/null so that it never reaches the screen.
class Printer {
 public:
  /// Starts the spooler; isOpen() tells whether it could be started.
  Printer();
  /// Ends the job if close() was not called.
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  bool isOpen() const { return pid_ > 0; }
  /// Sends the bytes unchanged; false when the spooler does not take all of them.
  bool write(std::string_view bytes);
  /// Ends the job and waits for the spooler; true when every byte was sent and it accepted it.
  bool close();

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool failed_ = false;
};

}  // namespace zem
