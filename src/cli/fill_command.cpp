/*
 * Fills a voice file with catalogue voices that match a query. The catalogue sorts the candidates
 * and passes them one by one to Picked::consider, which takes or drops each at once, so the order
 * decides which voice of a sound gets in. The picks then go to writeBank, or are listed as rows
 * with --dry-run.
 */
#include "cli/fill_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"
#include "cli/voice_picks.h"
#include "text/shown_path.h"

namespace zem {
namespace {

enum class FillOrder { Name, Category, Rating, Id };

struct FillOptions {
  std::string out;
  std::string text;
  std::string category;
  std::string in;
  MarkFilterOptions marks;
  // Unset means that no distances are compared, while 0 asks for a comparison that rejects only
  // equal sound bytes.
  std::optional<int> distinct;
  FillOrder order = FillOrder::Name;
  int limit = kVoicesPerBank;
  bool dryRun = false;
  bool force = false;
  std::string kits;
  RowForm form = RowForm::Table;
};

// The catalogue's order for each of fill's.
Catalogue::VoiceOrder catalogueOrder(FillOrder order) {
  switch (order) {
    case FillOrder::Category:
      return Catalogue::VoiceOrder::CategoryAndName;
    case FillOrder::Rating:
      return Catalogue::VoiceOrder::Rating;
    case FillOrder::Id:
      return Catalogue::VoiceOrder::Id;
    // Name leaves the switch for the return below it, which is also the fallback.
    case FillOrder::Name:
      break;
  }
  return Catalogue::VoiceOrder::Name;
}

// The voices picked from the candidates, which come in the order asked: one per sound, and
// with a distance none within it of an earlier pick. Their sound bytes come from their files,
// read again, as the file to be written needs them anyway; a file changed since the scan stops
// the fill.
struct Picked {
  std::vector<CatalogueVoice> voices;
  std::vector<VoiceRecord> records;
  // The sound hashes of the voices taken; a candidate turned down for its distance is not entered.
  std::unordered_set<std::uint64_t> sounds;

  // Takes the candidate or leaves it, with the cheapest tests first: the limit and the hash need
  // no file, while the distance needs the sound bytes. The search goes on after the limit is
  // reached, and the further candidates return at the first line.
  void consider(const CatalogueVoice& candidate, const FillOptions& options, ReadFiles& files) {
    if (voices.size() == static_cast<std::size_t>(options.limit)) return;
    if (sounds.contains(candidate.soundHash)) return;
    VoiceRecord record{};
    // A dry run without --distinct needs no sound bytes, so no voice file is read and the record
    // stays zeros.
    if (!options.dryRun || options.distinct) record = catalogueRecord(candidate, files);
    if (options.distinct &&
        std::any_of(records.begin(), records.end(), [&](const VoiceRecord& earlier) {
          // The limit itself counts as too close: with --distinct 4, a difference of 4 drops the
          // candidate and 5 lets it in. The first candidate has nothing to be compared with and
          // passes.
          return soundDifference(record, earlier) <= *options.distinct;
        })) {
      return;
    }
    sounds.insert(candidate.soundHash);
    voices.push_back(candidate);
    // Even an unread record is added, so that records and voices keep the same length and order.
    records.push_back(record);
  }
};

int fill(const ToolContext& context, const FillOptions& options) {
  const PathPlace out = placeOfPath(options.out);
  const std::string shownOut = shownFile({out.file, out.inImage});
  // Asked before the search, so that an existing OUT stops the command at once. A dry run writes
  // no file and may name one that exists.
  if (!options.dryRun && !options.force) refuseToReplace(out);
  std::optional<FindQuery> query =
      narrowedQuery(context, options.text, options.category, options.in);
  std::optional<MarkFilter> filter = markFilter(context, options.marks);
  // Both results are tested together, after both calls, so one run can report a wrong category and
  // a wrong mark option.
  if (!query || !filter) return kToolFailed;
  query->marks = *std::move(filter);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  // The candidates come as the catalogue sorts them, and are picked as they come.
  ReadFiles files;
  // Declared outside the callback because the picks must build up over the whole search.
  Picked picked;
  const auto counted =
      catalogue->find(*query, catalogueOrder(options.order),
                      [&](const CatalogueVoice& voice) { picked.consider(voice, options, files); });
  if (!counted) failPick(counted.error().line);
  // Leaving here also guards the front() call below, which needs at least one pick.
  if (picked.voices.empty()) {
    context.err << "zemtool: " << shownOut << ": no voice matches; nothing written\n";
    return kToolFoundNothing;
  }
  const std::size_t count = picked.voices.size();
  // With a limit of 128 and 100 picks, the line says that voices 101 to 128 are blank. It is a
  // note on the error stream and does not change the status.
  if (count < static_cast<std::size_t>(options.limit)) {
    context.err << "zemtool: " << shownOut << ": " << count << (count == 1 ? " voice" : " voices")
                << " picked, fewer than " << options.limit << "; voices " << count + 1
                << " to 128 are blank\n";
  }
  if (options.dryRun) {
    std::vector<VoiceRow> rows;
    for (const CatalogueVoice& voice : picked.voices) rows.push_back(catalogueRow(voice));
    if (!addMarks(context, *catalogue, picked.voices, rows)) return kToolFailed;
    writeVoiceRows(context.out, rows, options.form);
    return kToolDone;
  }
  // Without --kits, the header and drum kits come from the file of the first voice taken, so
  // --order and the filters also decide whose kits are used.
  writeBank(out, {picked.records, kitsFile(options.kits, picked.voices.front().place)}, files);
  return kToolDone;
}

}  // namespace

ToolCommand addFillCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command =
      program.add_subcommand("fill", "a voice file of matching voices, one per sound");
  command->footer(
      "The voices are taken in the order asked (by name by default), one voice of each\n"
      "sound, and with --distinct D none that differs in D or fewer sound bytes from one\n"
      "taken before. OUT is written as build writes its picks; when fewer voices match\n"
      "than asked for, the rest of the file is blank voices.");
  auto options = std::make_shared<FillOptions>();
  command->add_option("OUT", options->out, "the voice file to write (IMAGE/path inside too)")
      ->required();
  command->add_option("TEXT", options->text, "a piece of the name (default: any)");
  addNarrowingOptions(*command, options->category, options->in);
  addMarkFilterOptions(*command, options->marks);
  command
      ->add_option("--distinct", options->distinct,
                   "no voice within D sound bytes of one taken before")
      ->type_name("D")
      ->check(CLI::Range(0, kSoundLength));
  const std::map<std::string, FillOrder> orders = {{"name", FillOrder::Name},
                                                   {"category", FillOrder::Category},
                                                   {"rating", FillOrder::Rating},
                                                   {"id", FillOrder::Id}};
  command->add_option("--order", options->order, "name, category, rating (highest first) or id")
      ->transform(CLI::CheckedTransformer(orders, CLI::ignore_case))
      ->type_name("ORDER");
  command->add_option("--limit", options->limit, "at most N voices (1 to 128; 128)")
      ->type_name("N")
      ->check(CLI::Range(1, kVoicesPerBank));
  command->add_flag("--dry-run", options->dryRun, "list the voices as find does, write nothing");
  command->add_flag("--force", options->force, "replace OUT when it is there");
  command->add_option("--kits", options->kits, "take header and drum kits from this file")
      ->type_name("FILE");
  addRowFormOptions(*command, options->form);
  return {command, [&context, options] { return fill(context, *options); }};
}

}  // namespace zem
