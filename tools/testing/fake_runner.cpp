/*
 * Logs the request, then takes the front answer off the queue, so one queued answer serves one
 * run.
 */
#include "testing/fake_runner.h"

namespace zem::test {

ProgramResult FakeRunner::run(const ProgramRequest& request) {
  requests_.push_back(request);
  if (answers_.empty()) {
    ProgramResult success;
    success.exitStatus = 0;
    return success;
  }
  ProgramResult result = std::move(answers_.front());
  answers_.pop_front();
  return result;
}

}  // namespace zem::test
