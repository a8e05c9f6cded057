/*
 * Puts the folder scan on the command line and reports how it went. Parsing fills a shared set of
 * options, and the returned action later opens the catalogue, runs the scan and prints the
 * outcome. The bar is taken down before anything is printed, since both may share one terminal.
 */
#include "cli/scan_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "cli/catalogue_rows.h"
#include "cli/scan_progress.h"

namespace zem {
namespace {

struct ScanOptions {
  std::vector<std::string> folders;
  bool verbose = false;
  bool quiet = false;
};

// What the scan could not read and what it passed over, together in path order.
void listPassedFiles(std::ostream& out, const ScanSummary& summary) {
  std::vector<UnreadablePlace> places = summary.unreadable;
  // Unreadable places go in first, and the stable sort keeps them ahead of passed-over ones with
  // the same file and image.
  places.insert(places.end(), summary.passedOver.begin(), summary.passedOver.end());
  std::stable_sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
    return std::tie(a.file, a.inImage) < std::tie(b.file, b.inImage);
  });
  for (const UnreadablePlace& place : places) {
    out << shownFile({place.file, place.inImage, 0, 1}) << ": " << place.reason << '\n';
  }
}

int runScan(const ToolContext& context, const ScanOptions& options) {
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadWrite);
  if (!catalogue) return kToolFailed;
  ScanRequest request{options.folders, nullptr, 0};
  std::optional<TerminalProgress> progress;
  // Width 0 means the error stream is no terminal, so a log file gets no bar.
  if (const std::size_t width = terminalWidthOf(context.err); width > 0 && !options.quiet) {
    progress.emplace(context.err, width);
    request.progress = &*progress;
  }
  const auto summary = catalogue->scan(request);
  // Clears the line and restores the earlier signal handlers before the failure line or summary
  // appears.
  progress.reset();
  if (!summary) return toolFailure(context, summary.error().line);
  if (options.verbose) listPassedFiles(context.out, *summary);
  if (!options.quiet) context.out << scanSummaryLine(*summary) << '\n';
  // Places merely passed over leave the status at done; unreadable ones change it, under --quiet
  // too.
  return summary->unreadable.empty() ? kToolDone : kToolSomeUnread;
}

}  // namespace

std::string scanSummaryLine(const ScanSummary& s) {
  return std::to_string(s.files) + " files, " + std::to_string(s.images) + " images, " +
         std::to_string(s.voices) + " voices: " + std::to_string(s.added) + " new, " +
         std::to_string(s.changed) + " changed, " + std::to_string(s.gone) + " gone, " +
         std::to_string(s.unreadable.size()) + " unreadable";
}

ToolCommand addScanCommand(CLI::App& program, const ToolContext& context) {
  // CLI11 writes into these fields during parsing, after this function has returned, so the
  // action's share of the pointer keeps them alive. The context is held by reference and must
  // outlive the action.
  auto options = std::make_shared<ScanOptions>();
  CLI::App* scan = program.add_subcommand("scan", "record the voices of folders in the catalogue");
  scan->footer(
      "Every voice of the voice, song and all files under the folders, also inside disk\n"
      "images, told by their contents; a rescan reads only the files that changed.\n"
      "Exit status: 0 every file read, 1 some could not be (the summary counts\n"
      "them; --verbose names them), 2 an error.");
  scan->add_option("DIR", options->folders, "folders or files (default: the current folder)");
  CLI::Option* verbose = scan->add_flag("--verbose", options->verbose,
                                        "name each file not read or passed over, and why");
  scan->add_flag("--quiet", options->quiet, "no progress bar and no summary")->excludes(verbose);
  return {scan, [&context, options] { return runScan(context, *options); }};
}

}  // namespace zem
