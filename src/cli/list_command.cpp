/*
 * Lists the voices of one file, read from disk, from inside a disk image or from standard input.
 * The argument becomes a place, namedFile turns it into parsed voices, and each set is gathered
 * into a full bank before it is shown. The table form prints bank by bank as it goes, while the
 * other forms collect the rows of all sets and write them once.
 */
#include "cli/list_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <vector>

#include "cli/file_voices.h"
#include "cli/path_places.h"
#include "cli/voice_rows.h"
#include "library/bank_list.h"
#include "library/voice_file_format.h"
#include "text/cp437.h"

namespace zem {
namespace {

struct ListOptions {
  std::string file;
  RowForm form = RowForm::Table;
};

// Positions count from 1 and the bank's array from 0, so position 1 goes to index 0 and position
// kVoicesPerBank to the last.
BankVoices setVoices(const FileVoices& file, const SourceSet& set) {
  BankVoices voices{};
  for (int position = 1; position <= kVoicesPerBank; ++position) {
    voices.at(static_cast<std::size_t>(position - 1)) = voiceOf(file, set, position);
  }
  return voices;
}

// The text form: each set as Print Bank lists a bank, under the file's name and the set's
// number, a blank line between sets.
void writeSetList(std::ostream& out, const VoicePlace& place, const SourceSet& set,
                  const BankVoices& voices) {
  out << "File: " << shownFile(place);
  // A set numbered 0 is shown without a number, under the file's name alone.
  if (set.number > 0) out << "   Set " << set.number;
  out << "\n\n";
  for (const std::string& row : bankListRows(voices)) out << cp437Glyphs(row) << '\n';
}

void appendRows(std::vector<VoiceRow>& rows, const VoicePlace& place, const SourceSet& set,
                const BankVoices& voices) {
  for (int position = 1; position <= kVoicesPerBank; ++position) {
    const VoiceRecord& record = voices.at(static_cast<std::size_t>(position - 1));
    VoiceRow row;
    // The name is the first kNameLength bytes of the record, copied as they are.
    std::copy_n(record.begin(), kNameLength, row.name.begin());
    row.category = voiceCategory(record);
    row.file = place.file;
    row.inImage = place.inImage;
    row.set = set.number;
    row.position = position;
    rows.push_back(std::move(row));
  }
}

// The file the command line names, or standard input for "-".
Expected<FileVoices, CatalogueError> namedFile(const ToolContext& context,
                                               const VoicePlace& place) {
  if (place.file != kStandardInput) return readFileVoices(place);
  auto bytes =
      readStandardInput(context, kLargestFileSize, "larger than any file of the keyboard's");
  // Wrapped so that both sources fail with the same type and runList can print either in one way.
  if (!bytes) return CatalogueError{bytes.error()};
  return fileVoicesOf(*std::move(bytes), "standard input");
}

int runList(const ToolContext& context, const ListOptions& options) {
  // The "-" is kept away from placeOfPath so that namedFile still finds exactly that text to
  // compare with.
  const PathPlace where =
      options.file == kStandardInput ? PathPlace{options.file, ""} : placeOfPath(options.file);
  const VoicePlace place{where.file, where.inImage};
  const auto file = namedFile(context, place);
  if (!file) return toolFailure(context, file.error().line);
  std::vector<VoiceRow> rows;
  for (const SourceSet& set : file->sources.sets) {
    const BankVoices voices = setVoices(*file, set);
    if (options.form != RowForm::Table) {
      appendRows(rows, place, set, voices);
      continue;
    }
    // The blank line goes before set 2 and later ones, so the output neither starts nor ends with
    // an extra one.
    if (set.number > 1) context.out << '\n';
    writeSetList(context.out, place, set, voices);
  }
  // Written after the loop so that several sets make one output and not one for each set.
  if (options.form != RowForm::Table) writeVoiceRows(context.out, rows, options.form);
  return kToolDone;
}

}  // namespace

ToolCommand addListCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command = program.add_subcommand("list", "the voices of one file, without a catalogue");
  command->footer(
      "The voices of a voice file, of a song file's voice set or of every set of an\n"
      "all file, told apart by their contents, as Print Bank lists a bank. A file\n"
      "inside a disk image is given as IMAGE/path/inside, such as\n"
      "disks/DSKA0001.IMG/SUB/LEAD.A1V.");
  auto options = std::make_shared<ListOptions>();
  command->add_option("FILE", options->file, "the voice, song or all file (- for stdin)")
      ->required();
  addRowFormOptions(*command, options->form);
  return {command, [&context, options] { return runList(context, *options); }};
}

}  // namespace zem
