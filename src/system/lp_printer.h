#pragma once

#include "console/printer.h"
#include "system/program_runner.h"

namespace zem {

/// The "lpt1:" device as CUPS gives it: each page a job for `lp -s` (the default destination),
/// fed on its standard input. What lp says never reaches the screen, except the first line of
/// its complaint when the job fails.
class LpPrinter : public Printer {
 public:
  explicit LpPrinter(ProgramRunner& runner) : runner_(runner) {}

  PrintResult print(std::string_view page, const KeepWaiting& keepWaiting) override;

 private:
  ProgramRunner& runner_;
};

}  // namespace zem
