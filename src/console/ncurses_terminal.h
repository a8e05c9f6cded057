#pragma once

#include <memory>
#include <optional>

#include "console/terminal.h"

namespace zem {

/// The real terminal through ncursesw: shows the virtual screen at the top left and reads the
/// keys typed. Creating it takes the terminal over; destroying it gives the terminal back, and
/// so do every signal that ends the program, a fatal error and the terminal going away (which
/// ends the program as SIGHUP does).
class NcursesTerminal : public Terminal {
 public:
  /// Takes over the terminal; throws std::runtime_error with a clear line when it cannot
  /// (standard input or output not a terminal, an unknown TERM, a terminal that cannot place the
  /// cursor), having written nothing to it.
  NcursesTerminal();
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  /// A function that a signal ending the program calls before the terminal is given back; it
  /// may only make async-signal-safe calls. Set before the terminal is taken over.
  static void setSignalHook(void (*hook)() noexcept);

  void present(const Screen& screen) override;
  void presentPaced(const Screen& screen) override;
  std::optional<Key> readKey(std::optional<double> timeout) override;
  void beep() override;
  int rows() const override;

 private:
  class Display;
  std::unique_ptr<Display> display_;
};

}  // namespace zem
