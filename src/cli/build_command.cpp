/*
 * Gathers picks from the command line and from a list file, turns each into a voice record and
 * writes them as one bank. The cheap checks (no picks, too many, OUT already there) come before
 * any picked voice is read. One ReadFiles serves both the picks and the final writeBank.
 */
#include "cli/build_command.h"

#include <CLI/CLI.hpp>
#include <memory>
#include <string>
#include <vector>

#include "cli/voice_picks.h"
#include "text/shown_path.h"

namespace zem {
namespace {

// The parsed command line. An empty from or kits means that the option was not given.
struct BuildOptions {
  std::string out;
  std::vector<std::string> picks;
  std::string from;
  std::string kits;
  bool force = false;
};

void build(const ToolContext& context, const BuildOptions& options) {
  const PathPlace out = placeOfPath(options.out);
  const std::string shownOut = shownFile({out.file, out.inImage});
  std::vector<std::string> texts = options.picks;
  if (!options.from.empty()) {
    const std::vector<std::string> listed = picksFromList(context, options.from);
    // Listed picks go after those of the command line: with two PICKs and three listed lines, the
    // list fills voices 3 to 5.
    texts.insert(texts.end(), listed.begin(), listed.end());
  }
  // The steps below count on failPick not coming back: without a pick there would be no first
  // place to take the kits from.
  if (texts.empty()) failPick(shownOut + ": no voices picked (PICK... or --from LISTFILE)");
  if (texts.size() > static_cast<std::size_t>(kVoicesPerBank)) {
    failPick(shownOut + ": " + std::to_string(texts.size()) + " picks, but a voice file holds 128");
  }
  if (!options.force) refuseToReplace(out);

  ReadFiles files;
  CatalogueVoices catalogue(context);
  std::vector<VoiceRecord> voices;
  VoicePlace first;
  for (const std::string& text : texts) {
    PickedVoice picked = pickedVoice(readPick(text), files, catalogue);
    // voices is empty only before the first push_back, so this keeps the place of the first pick,
    // which kitsFile gets along with --kits.
    if (voices.empty()) first = picked.place;
    voices.push_back(picked.record);
  }
  writeBank(out, {voices, kitsFile(options.kits, first)}, files);
}

}  // namespace

ToolCommand addBuildCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* command =
      program.add_subcommand("build", "a new voice file of up to 128 picked voices");
  command->footer(
      "PICK is FILE:VOICE (voice 1 to 128 of a voice or song file), FILE:SET:VOICE\n"
      "(a voice of a set of an all file) or #ID (a catalogue voice, by the id that\n"
      "find shows). The file is written as Write File writes a bank, with the header,\n"
      "drum kits and internal elements of the first pick's file (or of --kits FILE);\n"
      "voices after the last pick are blank. OUT may be inside a disk image. A file\n"
      "whose name holds a colon is picked by its whole name: NAME:WITH:COLON:5.");
  // CLI11 keeps references to these fields and fills them when it parses, after this function has
  // returned. The action's copy of the shared pointer keeps them alive until then; context is held
  // by reference and must outlive the command.
  auto options = std::make_shared<BuildOptions>();
  command->add_option("OUT", options->out, "the voice file to write (IMAGE/path inside too)")
      ->required();
  command->add_option("PICK", options->picks, "the voices, in the order they go in");
  command->add_option("--from", options->from, "read more picks from a file, one a line")
      ->type_name("LISTFILE");
  command->add_option("--kits", options->kits, "take header and drum kits from this file")
      ->type_name("FILE");
  command->add_flag("--force", options->force, "replace OUT when it is there");
  return {command, [&context, options] {
            build(context, *options);
            return kToolDone;
          }};
}

}  // namespace zem
