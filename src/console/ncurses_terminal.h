#pragma once

#include <optional>

#include "console/terminal.h"

namespace zem {

/// The real terminal through ncursesw: shows the virtual screen at the top left and reads
/// keys. Creating it takes the terminal over; destroying it gives the terminal back, and so
/// do SIGTERM, SIGHUP and fatal errors.
class NcursesTerminal : public Terminal {
 public:
  /// Takes over the terminal; throws std::runtime_error with a clear line when it cannot
  /// (standard input or output not a terminal, unknown TERM).
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  /// A function that a signal ending the program calls before the terminal is given back; it
  /// may only make async-signal-safe calls.
  static void setSignalHook(void (*hook)() noexcept);

  void present(const Screen& screen) override;
  void presentPaced(const Screen& screen) override;
  std::optional<Key> readKey(std::optional<double> timeout) override;
  void beep() override;
  int rows() const override;
};

}  // namespace zem
