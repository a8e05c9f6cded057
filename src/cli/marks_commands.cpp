/*
 * Sets, lists, exports and imports the marks that belong to sounds. The tag, fav, rate and note
 * commands each supply a function that builds a MarkChange from their options, and markCommand
 * joins it to one shared path that opens the catalogue, finds the picked voices and marks them in
 * a single call. The change is built first, so a bad tag or note ends the command before the
 * catalogue is opened. Option values live in shared pointers because the parser fills them after
 * the add functions have returned.
 */
#include "cli/marks_commands.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/voice_hashes.h"
#include "catalogue/voice_sources.h"
#include "cli/catalogue_rows.h"
#include "cli/mark_options.h"
#include "cli/marks_file.h"
#include "cli/voice_picks.h"
#include "system/file_bytes.h"
#include "system/safe_write.h"

namespace zem {
namespace {

// The voices picks name, as the marks see them: their sound, name and place (the file's path
// made absolute, so that the place says where the voice was whatever folder this ran in).
std::vector<MarkedVoice> markedVoices(const ToolContext& context, Catalogue& catalogue,
                                      const std::vector<std::string>& picks) {
  ReadFiles files;
  CatalogueVoices catalogueVoices(context, &catalogue);
  std::vector<MarkedVoice> voices;
  for (const std::string& text : picks) {
    PickedVoice picked = pickedVoice(readPick(text), files, catalogueVoices);
    std::error_code error;
    // If the absolute path cannot be found, the place keeps the path as it was. Normalising works
    // on the text alone and follows no links: in /x/y, "../a/./b" becomes "/x/a/b".
    const std::filesystem::path absolute = std::filesystem::absolute(picked.place.file, error);
    if (!error) picked.place.file = absolute.lexically_normal().native();
    // The hash says which sound is marked; the name and the place only record on which voice it
    // was done.
    voices.push_back(
        {soundHash(picked.record), voiceNameText(picked.record.data()), pickText(picked.place)});
  }
  return voices;
}

// Marks the picked voices' sounds: the catalogue is made when there is none yet, so that a
// voice of any file can be marked before a scan.
int markPicks(const ToolContext& context, const std::vector<std::string>& picks,
              const MarkChange& change) {
  std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadWrite);
  if (!catalogue) return kToolFailed;
  // All picks are resolved before anything is marked, and the catalogue gets them together in one
  // call.
  const std::vector<MarkedVoice> voices = markedVoices(context, *catalogue, picks);
  const auto marked = catalogue->mark(voices, change);
  if (!marked) return toolFailure(context, marked.error().line);
  return kToolDone;
}

// A command of picks and a change made of its options once the line is read.
ToolCommand markCommand(CLI::App* command, const ToolContext& context,
                        const std::shared_ptr<std::vector<std::string>>& picks,
                        const std::function<std::optional<MarkChange>()>& change) {
  command->footer(
      "PICK is FILE:VOICE, FILE:SET:VOICE or #ID, as build takes them; the marks "
      "belong to\nthe voice's sound and follow every copy of it.");
  return {command, [&context, picks, change] {
            // An empty answer means the function has already printed its reason, so only the
            // status is left to return.
            const std::optional<MarkChange> asked = change();
            return asked ? markPicks(context, *picks, *asked) : kToolFailed;
          }};
}

// The caller must keep the returned pointer in the command's function, as the parser writes into
// this vector later. At least one PICK is required, so the vector is not empty when the command
// runs.
std::shared_ptr<std::vector<std::string>> addPicks(CLI::App& command) {
  auto picks = std::make_shared<std::vector<std::string>>();
  command.add_option("PICK", *picks, "the voices whose sounds are marked")->required();
  return picks;
}

std::string hexHash(std::uint64_t hash) {
  // Room for 16 hexadecimal digits and the closing zero. Leading zeros are kept so that all hashes
  // have the same width: 255 gives 00000000000000ff. The cast matches %llx on platforms where the
  // 64-bit type is another one.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Marks that are not set leave no text behind, so a sound with only a favourite mark has neither
// "rating" nor "tags" on its line. An orphan shows as "0 voices".
void listMarks(std::ostream& out, const MarkedSound& sound) {
  const SoundMarks& marks = sound.marks;
  out << hexHash(marks.soundHash) << "  " << sound.voices
      << (sound.voices == 1 ? " voice" : " voices") << (marks.favourite ? "  favourite" : "");
  // Tests whether there is a rating, not its value, so a rating of 0 is printed.
  if (marks.rating) out << "  rating " << *marks.rating;
  if (!marks.tags.empty()) {
    out << "  tags";
    for (const std::string& tag : marks.tags) out << ' ' << tag;
  }
  out << "\n  marked on " << marks.name << ", " << marks.place << '\n';
  if (!marks.note.empty()) {
    // The note has a name and place of its own, apart from those of the other marks printed above.
    out << "  note: " << marks.note << " (written on " << marks.noteName << ", " << marks.notePlace
        << ")\n";
  }
}

// An empty path means that its option was not given.
struct MarksOptions {
  bool orphans = false;
  bool forgetOrphans = false;
  std::string exportTo;
  std::string importFrom;
};

// The branches are tried in the order import, forget, export, and a plain listing is what remains.
// Import comes first because it opens the catalogue with an access of its own, after its file has
// been read.
int runMarks(const ToolContext& context, const MarksOptions& options) {
  if (!options.importFrom.empty()) {
    // The file is read and checked whole before the catalogue is touched.
    const auto imported = MarksFile::read(options.importFrom);
    if (!imported) return toolFailure(context, imported.error());
    std::optional<Catalogue> catalogue = openToolCatalogue(context, Catalogue::Access::ReadWrite);
    if (!catalogue) return kToolFailed;
    const auto summary =
        catalogue->importMarks([&imported](const auto& take) { imported->eachSound(take); });
    if (!summary) return toolFailure(context, summary.error().line);
    // A note that was left out is told on the error stream but is no failure: the summary still
    // follows and the status is done.
    for (const std::uint64_t sound : summary->notesLeftOut) {
      context.err << "zemtool: "
                  << pathFailure(options.importFrom, "the note of sound " + hexHash(sound) +
                                                         " was not added: the notes joined would "
                                                         "be longer than 255 characters")
                  << '\n';
    }
    context.out << summary->sounds << " sounds read, " << summary->changed
                << " of them with marks changed\n";
    return kToolDone;
  }
  // Only forgetting changes the catalogue from here on; an export or a listing opens it for
  // reading.
  const bool writing = options.forgetOrphans;
  std::optional<Catalogue> catalogue =
      openToolCatalogue(context, writing ? Catalogue::Access::Marks : Catalogue::Access::ReadOnly);
  if (!catalogue) return kToolFailed;
  if (options.forgetOrphans) {
    const auto forgotten = catalogue->forgetOrphans();
    if (!forgotten) return toolFailure(context, forgotten.error().line);
    context.out << *forgotten << " sounds without voices forgotten\n";
    return kToolDone;
  }
  if (!options.exportTo.empty()) {
    // The file is written as the sounds come; it takes the old one's place only once whole.
    std::optional<CatalogueError> failed;
    // The maker can only answer whether the text is complete, so the catalogue's own error is
    // carried out through `failed`. Given together with --export, --orphans limits the file to
    // sounds without voices.
    const std::error_code error = replaceFileMade(
        options.exportTo,
        [&](const ByteSink& put) {
          MarksFileText text(put);
          const auto sounds = catalogue->allMarks(
              options.orphans, [&text](const MarkedSound& sound) { text.add(sound); });
          if (!sounds) failed = sounds.error();
          text.finish();
          // After a catalogue failure the text is finished but incomplete, and false tells
          // replaceFileMade so.
          return !failed;
        },
        FileLayer::system());
    // Tested before `error`, so that a failed catalogue is reported with its own reason and not as
    // trouble with the export file.
    if (failed) return toolFailure(context, failed->line);
    if (error) return toolFailure(context, pathFailure(options.exportTo, error.message()));
    return kToolDone;
  }
  const auto sounds = catalogue->allMarks(
      options.orphans, [&context](const MarkedSound& sound) { listMarks(context.out, sound); });
  if (!sounds) return toolFailure(context, sounds.error().line);
  // An empty listing has its own status, unlike an export, which is done even when it holds no
  // sounds.
  return *sounds == 0 ? kToolFoundNothing : kToolDone;
}

}  // namespace

ToolCommand addTagCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command = program.add_subcommand("tag", "tags for the sounds of picked voices");
  const auto picks = addPicks(*command);
  auto add = std::make_shared<std::vector<std::string>>();
  auto remove = std::make_shared<std::vector<std::string>>();
  CLI::Option* adding = command->add_option("--add", *add, "tags to give")->type_name("TAG");
  CLI::Option* removing =
      command->add_option("--remove", *remove, "tags to take away")->type_name("TAG");
  // One of the two lists is therefore empty whenever the command runs.
  adding->excludes(removing);
  return markCommand(command, context, picks,
                     [&context, add, remove]() -> std::optional<MarkChange> {
                       // The parser accepts picks without either option, so that case is refused
                       // here.
                       if (add->empty() && remove->empty()) {
                         toolFailure(context, "tag: --add TAG... or --remove TAG... is needed");
                         return std::nullopt;
                       }
                       MarkChange change;
                       // The list that was not given passes as an empty one, so both can go
                       // through the same check and be stored without a test.
                       auto added = typedTags(context, *add, "--add");
                       auto removed = typedTags(context, *remove, "--remove");
                       if (!added || !removed) return std::nullopt;
                       change.addTags = *std::move(added);
                       change.removeTags = *std::move(removed);
                       return change;
                     });
}

ToolCommand addFavCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command = program.add_subcommand("fav", "the sounds of picked voices as favourites");
  const auto picks = addPicks(*command);
  auto off = std::make_shared<bool>(false);
  command->add_flag("--off", *off, "no longer favourites");
  // Without --off the flag is false and the favourite mark is set to true; the other fields of the
  // change keep their defaults.
  return markCommand(command, context, picks, [off]() -> std::optional<MarkChange> {
    MarkChange change;
    change.favourite = !*off;
    return change;
  });
}

ToolCommand addRateCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command =
      program.add_subcommand("rate", "a rating of 0 to 5 for picked voices' sounds");
  auto rating = std::make_shared<int>(0);
  // N is added before the picks because positional arguments are filled in the order they are
  // added: in `rate 4 FILE:1 FILE:2` the 4 is the rating and the rest are picks.
  command->add_option("N", *rating, "the rating, 0 to 5")
      ->required()
      ->check(CLI::Range(0, kHighestRating));
  const auto picks = addPicks(*command);
  return markCommand(command, context, picks, [rating]() -> std::optional<MarkChange> {
    MarkChange change;
    change.rating = *rating;
    return change;
  });
}

ToolCommand addNoteCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command = program.add_subcommand("note", "a note of one line for a voice's sound");
  // Made with one element so that front() exists to bind to. The parser keeps a reference to that
  // string, so the vector must not grow or shrink before the line is read. It is a vector at all
  // because markCommand takes one.
  auto picks = std::make_shared<std::vector<std::string>>(1);
  auto text = std::make_shared<std::string>();
  command->add_option("PICK", picks->front(), "the voice whose sound the note is for")->required();
  command->add_option("TEXT", *text, "the note (\"\" removes it)")->required();
  return markCommand(command, context, picks, [&context, text]() -> std::optional<MarkChange> {
    // An empty answer from noteProblem means the note can be used. An empty note is handed on like
    // any other, since that is how the user asks for its removal.
    if (const std::string problem = noteProblem(*text); !problem.empty()) {
      toolFailure(context, "note: " + problem);
      return std::nullopt;
    }
    MarkChange change;
    change.note = *text;
    return change;
  });
}

ToolCommand addTagsCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command =
      program.add_subcommand("tags", "each tag with its numbers of sounds and voices");
  return {command, [&context] {
            std::optional<Catalogue> catalogue =
                openToolCatalogue(context, Catalogue::Access::ReadOnly);
            if (!catalogue) return kToolFailed;
            const auto counts = catalogue->tagCounts();
            if (!counts) return toolFailure(context, counts.error().line);
            if (counts->empty()) return kToolFoundNothing;
            // Starts at the length of the heading "Tag" and grows to the longest tag, so the
            // subtraction that pads the first column cannot go below zero.
            std::size_t width = 3;
            for (const TagCount& count : *counts) width = std::max(width, count.tag.size());
            // Numbers are set to the right in 6 columns, the length of both headings: "12" gets 4
            // blanks before it. The sizes are unsigned, so min caps them at 6; a number of 7
            // digits then gets no padding and pushes the line wider, where 6 - 7 would wrap round
            // to a huge count.
            const auto line = [&](std::string_view tag, const std::string& sounds,
                                  const std::string& voices) {
              context.out << tag << std::string(width - tag.size(), ' ') << "  "
                          << std::string(6 - std::min<std::size_t>(6, sounds.size()), ' ') << sounds
                          << "  " << std::string(6 - std::min<std::size_t>(6, voices.size()), ' ')
                          << voices << '\n';
            };
            line("Tag", "Sounds", "Voices");
            for (const TagCount& count : *counts) {
              line(count.tag, std::to_string(count.sounds), std::to_string(count.voices));
            }
            return kToolDone;
          }};
}

ToolCommand addMarksCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command = program.add_subcommand("marks", "the marked sounds, orphans, export, import");
  auto options = std::make_shared<MarksOptions>();
  CLI::Option* orphans =
      command->add_flag("--orphans", options->orphans, "only sounds no voice of the catalogue has");
  CLI::Option* forget = command->add_flag("--forget-orphans", options->forgetOrphans,
                                          "remove the marks of sounds no voice has");
  CLI::Option* exporting =
      command->add_option("--export", options->exportTo, "write every mark to FILE as JSON")
          ->type_name("FILE");
  CLI::Option* importing =
      command->add_option("--import", options->importFrom, "merge the marks of an export")
          ->type_name("FILE");
  // Forgetting and importing each stand alone, and --orphans with --export is the one pair left.
  // runMarks counts on this, as its first matching branch would silently ignore the other options.
  forget->excludes(orphans)->excludes(exporting)->excludes(importing);
  importing->excludes(orphans)->excludes(exporting);
  return {command, [&context, options] { return runMarks(context, *options); }};
}

}  // namespace zem
