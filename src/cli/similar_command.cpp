#include "cli/similar_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "catalogue/near_copies.h"
#include "cli/catalogue_rows.h"
#include "cli/voice_picks.h"

namespace zem {
namespace {

struct SimilarOptions {
  std::string pick;
  int maxDifference = near_copies::kDefaultDifference;
  int limit = 20;
  RowForm form = RowForm::Table;
};

// A voice picked from a file is left out where the catalogue holds that very voice.
bool samePlace(const VoicePlace& catalogued, const VoicePlace& picked) {
  std::error_code error;
  const std::string file =
      std::filesystem::absolute(picked.file, error).lexically_normal().native();
  return !error && catalogued == VoicePlace{file, picked.inImage, picked.set, picked.position};
}

int runSimilar(const ToolContext& context, const SimilarOptions& options) {
  const Pick pick = readPick(options.pick);
  ReadFiles files;
  CatalogueVoices pickedFrom(context);
  const PickedVoice picked = pickedVoice(pick, files, pickedFrom);
  const VoiceRecord& record = picked.record;
  const VoicePlace& place = picked.place;
  // The catalogue a #ID pick opened already, or opened now.
  Catalogue& catalogue = pickedFrom.catalogue();
  // The picked voice itself is no answer; its exact copies are, with no byte differing. It is
  // at most one of the nearest: one more than the limit are asked for.
  std::vector<VoiceRow> rows;
  const auto found = catalogue.similar(
      near_copies::soundOf(record), options.maxDifference,
      [&](const NearVoice& hit) {
        const bool itself = pick.id ? hit.voice.id == *pick.id : samePlace(hit.voice.place, place);
        if (itself || rows.size() == static_cast<std::size_t>(options.limit)) return;
        rows.push_back(catalogueRow(hit.voice));
        rows.back().difference = hit.difference;
      },
      static_cast<std::uint64_t>(options.limit) + 1);
  if (!found) return toolFailure(context, found.error().line);
  noteUnread(context, found->soundsUnread);
  if (rows.empty()) return kToolFoundNothing;
  writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

}  // namespace

ToolCommand addSimilarCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<SimilarOptions>();
  CLI::App* similar =
      program.add_subcommand("similar", "the voices a few sound bytes away from a voice");
  similar->footer(
      "PICK is #ID (a catalogue voice), FILE:VOICE or FILE:SET:VOICE, as build takes\n"
      "it; the file need not be in the catalogue. Only bytes 12 to 256, the sound, are\n"
      "compared: names and categories play no part. The picked voice itself is left\n"
      "out; its exact copies are listed with Diff 0.");
  similar->add_option("PICK", options->pick, "the voice to match")->required();
  similar
      ->add_option("--max-diff", options->maxDifference,
                   "sound bytes that may differ (1 to 32, default 8)")
      ->type_name("D")
      ->check(CLI::Range(1, near_copies::kMostDifference));
  similar->add_option("--limit", options->limit, "at most this many voices (default 20)")
      ->type_name("N")
      ->check(CLI::Range(1, std::numeric_limits<int>::max()));
  addRowFormOptions(*similar, options->form);
  return {similar, [&context, options] { return runSimilar(context, *options); }};
}

}  // namespace zem
