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
  std::optional<int> distinct;
  FillOrder order = FillOrder::Name;
  int limit = kVoicesPerBank;
  bool dryRun = false;
  bool force = false;
  std::string kits;
  RowForm form = RowForm::Table;
};

// A voice that matches, with its sound's marks.
struct Candidate {
  CatalogueVoice voice;
  SoundMarks marks;
};

// The candidates in the order asked; voices that tie stay in place order (find's order).
void order(std::vector<Candidate>& candidates, FillOrder by) {
  const auto name = [](const Candidate& c) -> const std::string& { return c.voice.nameText; };
  const auto rating = [](const Candidate& c) { return c.marks.rating.value_or(-1); };
  std::stable_sort(
      candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        switch (by) {
          case FillOrder::Category:
            return std::tie(a.voice.category, name(a)) < std::tie(b.voice.category, name(b));
          case FillOrder::Rating:
            return rating(a) != rating(b) ? rating(a) > rating(b) : name(a) < name(b);
          case FillOrder::Id:
            return a.voice.id < b.voice.id;
          case FillOrder::Name:
            break;
        }
        return name(a) < name(b);
      });
}

// The voices picked in order: one per sound, and with a distance none within it of an earlier
// pick. Their sound bytes come from their files, read again, as the file to be written needs
// them anyway; a file changed since the scan stops the fill.
struct Picked {
  std::vector<const Candidate*> candidates;
  std::vector<VoiceRecord> records;
};

Picked pick(const std::vector<Candidate>& candidates, const FillOptions& options,
            ReadFiles& files) {
  Picked picked;
  std::unordered_set<std::uint64_t> sounds;
  const bool reading = !options.dryRun || options.distinct;
  for (const Candidate& candidate : candidates) {
    if (picked.candidates.size() == static_cast<std::size_t>(options.limit)) break;
    if (sounds.contains(candidate.voice.soundHash)) continue;
    VoiceRecord record{};
    if (reading) record = catalogueRecord(candidate.voice, files);
    if (options.distinct &&
        std::any_of(picked.records.begin(), picked.records.end(), [&](const VoiceRecord& earlier) {
          return soundDifference(record, earlier) <= *options.distinct;
        })) {
      continue;
    }
    sounds.insert(candidate.voice.soundHash);
    picked.candidates.push_back(&candidate);
    picked.records.push_back(record);
  }
  return picked;
}

int fill(const ToolContext& context, const FillOptions& options) {
  const PathPlace out = placeOfPath(options.out);
  const std::string shownOut = shownFile({out.file, out.inImage});
  if (!options.dryRun && !options.force) refuseToReplace(out);
  std::optional<FindQuery> query =
      narrowedQuery(context, options.text, options.category, options.in);
  std::optional<MarkFilter> filter = markFilter(context, options.marks);
  if (!query || !filter) return kToolFailed;
  query->marks = *std::move(filter);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  // Every voice found is a candidate: they are ordered before any is picked.
  std::vector<CatalogueVoice> found;
  const auto counted =
      catalogue->find(*query, [&found](const CatalogueVoice& voice) { found.push_back(voice); });
  if (!counted) failPick(counted.error().line);
  std::vector<std::uint64_t> hashes;
  hashes.reserve(found.size());
  for (const CatalogueVoice& voice : found) hashes.push_back(voice.soundHash);
  const auto marks = catalogue->marksOf(hashes);
  if (!marks) failPick(marks.error().line);
  std::vector<Candidate> candidates;
  candidates.reserve(found.size());
  for (std::size_t k = 0; k < found.size(); ++k) candidates.push_back({found[k], (*marks)[k]});
  order(candidates, options.order);

  ReadFiles files;
  const Picked picked = pick(candidates, options, files);
  if (picked.candidates.empty()) {
    context.err << "zemtool: " << shownOut << ": no voice matches; nothing written\n";
    return kToolFoundNothing;
  }
  const std::size_t count = picked.candidates.size();
  if (count < static_cast<std::size_t>(options.limit)) {
    context.err << "zemtool: " << shownOut << ": " << count << (count == 1 ? " voice" : " voices")
                << " picked, fewer than " << options.limit << "; voices " << count + 1
                << " to 128 are blank\n";
  }
  if (options.dryRun) {
    std::vector<VoiceRow> rows;
    for (const Candidate* candidate : picked.candidates) {
      rows.push_back(catalogueRow(candidate->voice));
      rows.back().marks = candidate->marks;
    }
    writeVoiceRows(context.out, rows, options.form);
    return kToolDone;
  }
  writeBank(out, {picked.records, kitsFile(options.kits, picked.candidates.front()->voice.place)},
            files);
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
