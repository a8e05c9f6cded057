#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zem {

/// How a page sent to the printer fared.
enum class PrintStatus {
  Printed,  ///< the spooler has the whole page
  Failed,   ///< it has not; the reason says why
  Stopped,  ///< keepWaiting said stop before the spooler was done
};

/// The outcome of one page.
struct PrintResult {
  PrintStatus status = PrintStatus::Failed;
  /// Why a page failed: one line of code page 437 text, as the screen shows it.
  std::string reason;
};

/// Asked every few tens of milliseconds while the printer works; false stops it at once.
using KeepWaiting = std::function<bool()>;

/// The "lpt1:" device: it takes a whole page at a time.
class Printer {
 public:
  virtual ~Printer() = default;
  /// Sends the page byte for byte and waits until the spooler has it or keepWaiting says stop.
  virtual PrintResult print(std::string_view page, const KeepWaiting& keepWaiting) = 0;
};

}  // namespace zem
