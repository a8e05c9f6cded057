#include "cli/scan_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <vector>

#include "catalogue/catalogue_types.h"
#include "cli/catalogue_rows.h"
#include "cli/scan_progress.h"

namespace zem {
namespace {

struct ScanOptions {
  std::vector<std::string> folders;
  bool verbose = false;
};

int runScan(const ToolContext& context, const ScanOptions& options) {
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadWrite);
  if (!catalogue) return kToolFailed;
  ScanRequest request{options.folders, nullptr, 0};
  std::optional<TerminalProgress> progress;
  if (const std::size_t width = terminalWidthOf(context.err); width > 0) {
    progress.emplace(context.err, width);
    request.progress = &*progress;
  }
  const auto summary = catalogue->scan(request);
  progress.reset();
  if (!summary) return toolFailure(context, summary.error().line);
  if (options.verbose) {
    for (const UnreadablePlace& place : summary->unreadable) {
      context.out << shownFile({place.file, place.inImage, 0, 1}) << ": " << place.reason << '\n';
    }
  }
  context.out << scanSummaryLine(*summary) << '\n';
  return kToolDone;
}

}  // namespace

std::string scanSummaryLine(const ScanSummary& s) {
  return std::to_string(s.files) + " files, " + std::to_string(s.images) + " images, " +
         std::to_string(s.voices) + " voices: " + std::to_string(s.added) + " new, " +
         std::to_string(s.changed) + " changed, " + std::to_string(s.gone) + " gone, " +
         std::to_string(s.unreadable.size()) + " unreadable";
}

ToolCommand addScanCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<ScanOptions>();
  CLI::App* scan = program.add_subcommand("scan", "record the voices of folders in the catalogue");
  scan->footer(
      "Every voice of the voice, song and all files under the folders, also inside disk\n"
      "images, told by their contents; a rescan reads only the files that changed.");
  scan->add_option("DIR", options->folders, "folders or files (default: the current folder)");
  scan->add_flag("--verbose", options->verbose, "list each file that could not be read, and why");
  return {scan, [&context, options] { return runScan(context, *options); }};
}

}  // namespace zem
