#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zem::bench {

using BenchClock = std::chrono::steady_clock;

/// The size of the terminal the program is given.
struct WindowSize {
  unsigned short rows;
  unsigned short columns;
};

/// One program running in a pseudo-terminal of its own; keeps every byte it writes, in order,
/// so that a measurement is the difference between two byte counts.
class PtySession {
 public:
  /// Starts the program in the folder with a fixed environment (TERM, LANG, PATH, HOME only).
  PtySession(const std::filesystem::path& program, const std::filesystem::path& folder,
             WindowSize size, std::string_view term, std::string_view lang);
  /// Ends the program if it is still running.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  /// When the program was started.
  BenchClock::time_point started() const { return started_; }
  /// Bytes the program has written so far.
  std::size_t received() const { return output_.size(); }
  /// What the program wrote from byte `mark` on.
  std::string_view outputSince(std::size_t mark) const;
  /// When the byte at the offset arrived (the offset must be below received()).
  BenchClock::time_point arrivalOf(std::size_t offset) const;

  /// Types the keys.
  void send(std::string_view keys);
  /// Reads until the text shows in what came from `mark` on; when it arrived, or nothing when
  /// the limit passed first or the program ended.
  std::optional<BenchClock::time_point> waitForText(std::size_t mark, std::string_view text,
                                                    BenchClock::duration limit);
  /// Reads until nothing came for `silence`; false when the limit passed first.
  bool waitForQuiet(BenchClock::duration silence, BenchClock::duration limit);
  /// Reads whatever comes for the given time.
  void readFor(BenchClock::duration time);
  /// Waits for the program to end by itself; its exit status, or nothing after the limit.
  std::optional<int> waitForExit(BenchClock::duration limit);

 private:
  // Waits at most until the deadline for bytes; false when none came.
  bool readSome(BenchClock::time_point deadline);

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;  // the terminal's other side closed: the program is gone
  std::optional<int> status_;
  BenchClock::time_point started_;
  BenchClock::time_point lastOutput_;
  std::string output_;
  struct Chunk {
    std::size_t end;  // the offset after its last byte
    BenchClock::time_point arrived;
  };
  std::vector<Chunk> chunks_;
};

}  // namespace zem::bench
