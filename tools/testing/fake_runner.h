#pragma once

#include <deque>
#include <vector>

#include "system/program_runner.h"

namespace zem::test {

/// Runs nothing: it keeps each request and answers with the results given, in order (a plain
/// success once they are used up).
class FakeRunner : public ProgramRunner {
 public:
  /// The result of a run to come.
  void answer(ProgramResult result) { answers_.push_back(std::move(result)); }

  ProgramResult run(const ProgramRequest& request) override;

  /// Every request, in order.
  const std::vector<ProgramRequest>& requests() const { return requests_; }

 private:
  std::deque<ProgramResult> answers_;
  std::vector<ProgramRequest> requests_;
};

}  // namespace zem::test
