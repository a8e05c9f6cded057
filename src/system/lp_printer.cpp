#include "system/lp_printer.h"

#include <string>
#include <system_error>

#include "text/cp437.h"

namespace zem {
namespace {

// lp says a line or two; this is plenty for the one shown.
constexpr std::size_t kKeptOutput = 4096;
constexpr std::string_view kBlanks = " \t\r\v\f";

// The first line that holds more than blanks, without the blanks around it.
std::string_view firstLine(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    const std::size_t first = line.find_first_not_of(kBlanks);
    if (first != std::string_view::npos) {
      line = line.substr(first);
      return line.substr(0, line.find_last_not_of(kBlanks) + 1);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

// Why lp did not take the page: its own words where it gave any.
std::string complaintOf(const ProgramResult& result) {
  const std::string_view said = firstLine(result.errors);
  if (!said.empty()) return utf8ToCp437(said);
  if (result.exitStatus.value_or(0) != 0) {
    return "lp ended with status " + std::to_string(*result.exitStatus);
  }
  if (result.signal) return "lp was ended by signal " + std::to_string(*result.signal);
  return "lp did not take the whole page";
}

}  // namespace

PrintResult LpPrinter::print(std::string_view page, const KeepWaiting& keepWaiting) {
  ProgramRequest request;
  request.program = "lp";
  request.arguments = {"-s"};
  request.input = page;
  request.keepWaiting = keepWaiting;
  request.outputLimit = kKeptOutput;
  const ProgramResult result = runner_.run(request);
  switch (result.failure) {
    case RunFailure::NotFound:
      return {PrintStatus::Failed, "lp not found (install cups-client)"};
    case RunFailure::CouldNotStart:
      return {PrintStatus::Failed,
              "lp could not be started: " + std::generic_category().message(result.error)};
    case RunFailure::TimedOut:
    case RunFailure::Cancelled:
      return {PrintStatus::Stopped, {}};
    case RunFailure::None:
      if (result.exitStatus == 0) return {PrintStatus::Printed, {}};
      break;
    case RunFailure::InputNotTaken:
      break;
  }
  return {PrintStatus::Failed, complaintOf(result)};
}

}  // namespace zem
