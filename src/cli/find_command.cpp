#include "cli/find_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"
#include "cli/name_pattern.h"

namespace zem {
namespace {

struct FindOptions {
  std::string text;
  std::string category;
  std::string in;
  RowForm form = RowForm::Table;
  // How the hits are chosen, ordered and cut short.
  bool regex = false;
  bool caseSensitive = false;
  std::string sort = "file";
  std::size_t limit = 0;  // 0 for all of them
  MarkFilterOptions marks;
};

// The orders of --sort; each keeps the place order (file, set, position) among equals. The
// catalogue sorts the voices, so that no order holds them in memory.
const std::vector<std::pair<std::string, Catalogue::VoiceOrder>>& sortOrders() {
  static const std::vector<std::pair<std::string, Catalogue::VoiceOrder>> orders = {
      {"name", Catalogue::VoiceOrder::NameAnyCase},
      {"category", Catalogue::VoiceOrder::Category},
      {"file", Catalogue::VoiceOrder::Place},
      {"id", Catalogue::VoiceOrder::Id},
  };
  return orders;
}

std::string sortNames() {
  std::string names;
  for (const auto& order : sortOrders()) names += (names.empty() ? "" : ", ") + order.first;
  return names;
}

// Whether a name is met as the options ask: a substring in any case (the catalogue's own
// test, so every name it gives), a substring as typed, or a regular expression.
using NameTest = std::function<bool(const std::string&)>;
Expected<NameTest, std::string> nameTest(const FindOptions& options) {
  if (!options.regex && !options.caseSensitive)
    return NameTest([](const std::string&) { return true; });
  if (!options.regex) {
    return NameTest([text = options.text](const std::string& name) {
      return name.find(text) != std::string::npos;
    });
  }
  auto compiled =
      NamePattern::compile(options.text, options.caseSensitive ? NamePattern::Case::Matched
                                                               : NamePattern::Case::Ignored);
  if (!compiled) return "--regex '" + options.text + "': " + compiled.error();
  auto pattern = std::make_shared<const NamePattern>(std::move(*compiled));
  return NameTest([pattern](const std::string& name) { return pattern->matches(name); });
}

int runFind(const ToolContext& context, const FindOptions& options) {
  // A pattern is matched here, against every voice the other options leave.
  std::optional<FindQuery> query =
      narrowedQuery(context, options.regex ? "" : options.text, options.category, options.in);
  if (!query) return kToolFailed;
  // Marks: the filter, and the columns of every row.
  std::optional<MarkFilter> marks = markFilter(context, options.marks);
  if (!marks) return kToolFailed;
  query->marks = *std::move(marks);
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  const auto meets = nameTest(options);
  if (!meets) return toolFailure(context, "find: " + meets.error());
  const auto order = std::find_if(sortOrders().begin(), sortOrders().end(),
                                  [&options](const auto& o) { return o.first == options.sort; });
  std::optional<CatalogueError> failed;
  // The voices chosen, in the order asked as the catalogue gives them.
  const auto eachChosen = [&](const Catalogue::VoiceTaker& take) {
    const auto found = catalogue->find(*query, order->second, [&](const CatalogueVoice& voice) {
      if ((*meets)(voice.nameText)) take(voice);
    });
    if (!found) failed = found.error();
  };
  // Each row is written as it comes, its marks looked up with those of the rows before it, a
  // few hundred at a time.
  constexpr std::size_t kMarksAtOnce = 512;
  bool marksFailed = false;
  const RowStream rows{
      true, false, false, true, [&](const RowTaker& take) {
        std::vector<CatalogueVoice> waiting;
        std::vector<VoiceRow> waitingRows;
        const auto pass = [&] {
          if (!marksFailed && !addMarks(context, *catalogue, waiting, waitingRows)) {
            marksFailed = true;
          }
          if (!marksFailed) {
            for (const VoiceRow& row : waitingRows) take(row);
          }
          waiting.clear();
          waitingRows.clear();
        };
        std::size_t given = 0;
        const auto give = [&](const CatalogueVoice& voice) {
          if (options.limit > 0 && given >= options.limit) return;
          ++given;
          waiting.push_back(voice);
          waitingRows.push_back(catalogueRow(voice));
          if (waiting.size() == kMarksAtOnce) pass();
        };
        eachChosen(give);
        pass();
      }};
  const std::uint64_t written = writeVoiceRows(context.out, rows, options.form);
  if (failed) return toolFailure(context, failed->line);
  if (marksFailed) return kToolFailed;
  if (written > 0) return kToolDone;
  if (!query->inPath.empty()) {
    const auto held = catalogue->holds(query->inPath);
    if (!held) return toolFailure(context, held.error().line);
    if (!*held) {
      toolFailure(
          context,
          "find: " + pathFailure(options.in, "not in the catalogue (zemtool scan records it)"));
    }
  }
  return kToolFoundNothing;
}

}  // namespace

ToolCommand addFindCommand(CLI::App& program, const ToolContext& context) {
  auto options = std::make_shared<FindOptions>();
  CLI::App* find = program.add_subcommand("find", "the voices whose name holds TEXT, in any case");
  find->add_option("TEXT", options->text, "a piece of the name (\"\" for all), or a pattern")
      ->required();
  addNarrowingOptions(*find, options->category, options->in);
  addMarkFilterOptions(*find, options->marks);
  addRowFormOptions(*find, options->form);
  // How the hits are chosen, ordered and cut short.
  find->add_flag("--regex", options->regex, "TEXT is a regular expression (PCRE2)");
  find->add_flag("--case-sensitive", options->caseSensitive, "upper and lower case differ");
  find->add_option("--sort", options->sort, "the order: " + sortNames() + " (file)")
      ->type_name("KEY")
      ->check([](const std::string& key) {
        const bool known = std::any_of(sortOrders().begin(), sortOrders().end(),
                                       [&key](const auto& o) { return o.first == key; });
        return known ? std::string() : "'" + key + "' is none of " + sortNames();
      });
  find->add_option("--limit", options->limit, "at most N voices, the first in the order")
      ->type_name("N")
      ->check([](const std::string& count) {
        const bool number =
            !count.empty() && count.size() < 10 &&
            std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
            count.find_first_not_of('0') != std::string::npos;
        return number ? std::string() : "'" + count + "' is not a count of 1 or more";
      });
  return {find, [&context, options] { return runFind(context, *options); }};
}

}  // namespace zem
