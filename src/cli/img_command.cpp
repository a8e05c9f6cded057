/*
 * Runs the `img` command through nested subcommands that share one options object: the parser
 * fills it and the chosen subcommand's function reads it. Each nested command is stored with its
 * bound function, and after parsing the one that was met runs inside guarded, where a SlotError
 * becomes a failure line. Commands that change the folder first finish the work of a stopped run,
 * so that what they do next starts from a settled folder. Dry runs skip that step, and list and
 * check have no part in it. The renumber, move and swap commands differ only in the function that
 * makes their steps.
 */
#include "cli/img_command.h"

#include <memory>
#include <numeric>
#include <vector>

#include "cli/row_writer.h"
#include "slots/blank_image.h"
#include "slots/image_report.h"
#include "slots/slot_error.h"
#include "slots/slot_folder.h"
#include "slots/slot_names.h"
#include "slots/slot_pack.h"
#include "slots/slot_plan.h"
#include "system/spawn_runner.h"
#include "system/temporary_file.h"
#include "text/shown_path.h"

namespace zem {
namespace {

namespace fs = std::filesystem;

// One object serves all the nested commands, which cannot clash because a command line holds
// exactly one of them. A field's use therefore depends on the command: `paths` holds the images of
// check or the files of pack, and `from` and `to` are also the two slots of swap.
struct ImgOptions {
  std::string folder = ".";
  std::string size = "1.44M";
  std::string label;
  // Empty when --slot is not given; 0 would not do for that, as it is a real slot.
  std::optional<int> slot;
  std::vector<std::string> paths;
  int from = 0;
  int to = 0;
  bool dryRun = false;
  bool force = false;
  RowForm form = RowForm::Table;
};

// A nested subcommand and what it runs.
struct ImgCommand {
  // Owned by the parser, so it is valid only as long as the program's CLI::App is.
  CLI::App* command;
  std::function<int()> run;
};

FloppySize sizeOption(const ImgOptions& options) {
  // The option's check has let only the two sizes through.
  return floppySizeOf(options.size).value_or(FloppySize::M144);
}

// What a changing command does first: the temporary files of runs that were ended go, and a
// plan such a run left is finished. Each step finished is told.
void takeUpLeftWork(const ToolContext& context, const fs::path& folder) {
  removeStaleTemporaryFiles(folder);
  // The steps are told after finishLeftPlan has returned, so if it throws, none of them is
  // printed.
  for (const SlotStep& step : finishLeftPlan(folder)) {
    context.out << "finished: " << stepText(step) << '\n';
  }
}

int runNew(const ToolContext& context, const ImgOptions& options) {
  takeUpLeftWork(context, options.folder);
  SpawnRunner runner;
  // The label has been through the option's transform by now, and the slot is handed on even when
  // it is empty.
  const std::string name =
      makeBlankImage(options.folder, {sizeOption(options), options.label, options.slot}, runner);
  context.out << name << '\n';
  return kToolDone;
}

// A row of `img list`: a file of the folder, or a gap in the numbering.
struct ListRow {
  // A gap has neither slot nor report and carries its text in `file`. A file that is no image has
  // no report either, but keeps its slot if it has one.
  std::optional<int> slot;
  std::string file;
  std::optional<ImageReport> report;
};

std::string gapText(int first, int last) {
  if (first == last) return "gap: slot " + std::to_string(first) + " is empty";
  return "gap: slots " + std::to_string(first) + " to " + std::to_string(last) + " are empty";
}

// `next` is the lowest slot not yet accounted for, so the gaps come out right only if the files
// with slots come in rising order. With slots 0 and 3 taken, `next` is 1 when slot 3 is met, which
// gives "slots 1 to 2 are empty" and moves `next` to 4. Empty slots after the last file give no
// row.
std::vector<ListRow> listRows(const SlotFolder& folder) {
  std::vector<ListRow> rows;
  int next = 0;
  for (const SlotFile& file : folder.files) {
    if (file.slot && *file.slot > next) rows.push_back({{}, gapText(next, *file.slot - 1), {}});
    if (file.slot) next = *file.slot + 1;
    // A file without a slot gets its row too, but leaves `next` alone and so neither opens nor
    // closes a gap.
    ListRow row{file.slot, file.name, {}};
    if (file.image) row.report = examineImage(folder.pathOf(file));
    rows.push_back(std::move(row));
  }
  return rows;
}

// The columns keep a reference to `rows` and read it only when a cell is asked for, so the rows
// must outlive them and stay unchanged until the table is written.
std::vector<RowColumn> listColumns(const std::vector<ListRow>& rows) {
  // Wraps a function of a report into a function of a row number, so that gaps and files that are
  // no images get an empty cell and the column functions need no test of their own.
  const auto report = [&rows](auto text) {
    return [&rows, text](std::size_t row) {
      return rows[row].report ? std::string(text(*rows[row].report)) : std::string();
    };
  };
  return {
      {"Slot", "slot",
       [&rows](std::size_t row) {
         return rows[row].slot ? std::to_string(*rows[row].slot) : std::string();
       },
       true, true},
      {"File", "file", [&rows](std::size_t row) { return shownPath(rows[row].file); }},
      {"Size", "size",
       report([](const ImageReport& r) { return r.opened ? imageSizeText(r.size) : ""; }), false,
       true},
      {"Label", "label", report([](const ImageReport& r) { return r.label; }), false, true},
      {"Files", "files", report([](const ImageReport& r) {
         std::string names;
         for (const KeyboardFile& f : r.files) {
           names += (names.empty() ? "" : ", ") + shownPath(f.path);
         }
         return names;
       }),
       false, true},
      {"Voices", "voices", report([](const ImageReport& r) {
         // An image without keyboard files shows 0 here, while a row without a report stays empty.
         return std::to_string(
             std::accumulate(r.files.begin(), r.files.end(), 0,
                             [](int sum, const KeyboardFile& f) { return sum + f.voices; }));
       }),
       true, true},
      {"Free", "free", report([](const ImageReport& r) { return std::to_string(r.freeBytes); }),
       true, true},
      {"Check", "check",
       [&rows](std::size_t row) {
         const ListRow& r = rows[row];
         // Without a report, the slot decides: a numbered file that is no image is named as such,
         // while a gap or an unnumbered file gets an empty cell. With one, only the first problem
         // fits in the cell; `img check` prints them all.
         if (!r.report) return std::string(r.slot ? "not an image" : "");
         return r.report->problems.empty() ? std::string("ok") : r.report->problems.front();
       },
       false, true},
  };
}

// Problems found in the images show in the Check column but do not change the status.
int runList(const ToolContext& context, const ImgOptions& options) {
  const std::vector<ListRow> rows = listRows(readSlotFolder(options.folder));
  const std::vector<RowColumn> columns = listColumns(rows);
  writeRows(context.out, columns, rows.size(), options.form);
  return kToolDone;
}

// One line a problem; a file that is no image but stands in a slot's name is one.
int runCheck(const ToolContext& context, const ImgOptions& options) {
  std::vector<std::pair<fs::path, bool>> images;  // and whether it is an image
  std::error_code error;
  // A folder is recognised only when it is the sole argument; among several paths each one is
  // taken as an image. The error code keeps is_directory from throwing, so a path that cannot be
  // looked at also goes on as an image and is reported when examined.
  if (options.paths.size() == 1 && fs::is_directory(options.paths.front(), error)) {
    const SlotFolder folder = readSlotFolder(options.paths.front());
    for (const SlotFile& file : folder.files) images.emplace_back(folder.pathOf(file), file.image);
  } else {
    for (const std::string& path : options.paths) images.emplace_back(path, true);
  }
  // The status only gets worse. A problem raises it from done to found-nothing, a file that does
  // not open sets it to failed, and a later problem leaves failed as it is because of the test in
  // the lambda.
  int status = kToolDone;
  const auto problem = [&](const fs::path& image, std::string_view line) {
    context.out << shownPath(image.string()) << ": " << line << '\n';
    if (status == kToolDone) status = kToolFoundNothing;
  };
  for (const auto& [image, isImage] : images) {
    if (!isImage) {
      problem(image, "not an image");
      continue;
    }
    const ImageReport report = examineImage(image);
    // This relies on a report that is not opened having at least one problem, as its first one
    // becomes the failure line. The remaining images are still checked.
    if (!report.opened) {
      toolFailure(context, pathFailure(image.string(), report.problems.front()));
      status = kToolFailed;
      continue;
    }
    for (const std::string& line : report.problems) problem(image, line);
  }
  return status;
}

// Tells the plan, then carries it out unless it is a dry run.
int runPlan(const ToolContext& context, const ImgOptions& options,
            const std::function<std::vector<SlotStep>(const SlotFolder&)>& plan) {
  // This must come before the folder is read, or the plan would be made from names that finishing
  // the old plan then changes. A dry run leaves the folder alone and plans from it as it stands.
  if (!options.dryRun) takeUpLeftWork(context, options.folder);
  const std::vector<SlotStep> steps = plan(readSlotFolder(options.folder));
  // All the steps are printed before the first is carried out, so these lines tell what is
  // intended and not what has been done.
  for (const SlotStep& step : steps) context.out << stepText(step) << '\n';
  if (!options.dryRun) carryOutPlan(options.folder, steps);
  return kToolDone;
}

int runPack(const ToolContext& context, const ImgOptions& options) {
  if (!options.dryRun) takeUpLeftWork(context, options.folder);
  PackRequest request{{options.paths.begin(), options.paths.end()},
                      options.folder,
                      sizeOption(options),
                      options.dryRun,
                      options.force};
  SpawnRunner runner;
  // Flushed line by line, so that each one is seen as soon as it is told and not held back until
  // the packing ends.
  packFiles(request, runner, [&context](const std::string& line) {
    context.out << line << '\n' << std::flush;
  });
  return kToolDone;
}

// Runs a subcommand; a failure is one line and status 2.
int guarded(const ToolContext& context, const std::function<int()>& run) {
  // Only SlotError is turned into a status here; an exception of another type passes on to the
  // caller.
  try {
    return run();
  } catch (const SlotError& error) {
    return toolFailure(context, error.what());
  }
}

// DIR is not required, so the field keeps its "." when the argument is left out.
void addFolder(CLI::App& command, ImgOptions& options, std::string_view help) {
  command.add_option("DIR", options.folder, std::string(help))->type_name("DIR");
}

void addSize(CLI::App& command, ImgOptions& options, std::string_view help) {
  command.add_option("--size", options.size, std::string(help))
      ->type_name("720K|1.44M")
      ->check([](const std::string& text) {
        return floppySizeOf(text) ? std::string() : std::string("not 720K or 1.44M");
      });
}

// Both ends of the range are allowed, 0 and kSlotCount - 1. The parser writes through `slot`
// later, so it must refer to a field that outlives this call.
CLI::Option* addSlot(CLI::App& command, const std::string& name, int& slot, std::string_view help) {
  return command.add_option(name, slot, std::string(help))
      ->check(CLI::Range(0, kSlotCount - 1))
      ->required();
}

}  // namespace

ToolCommand addImgCommand(CLI::App& program, const ToolContext& context) {
  CLI::App* img = program.add_subcommand("img", "the floppy emulator's numbered disk images");
  img->require_subcommand(1);
  img->footer(
      "The emulator's stick holds its disks as DSKA0000.IMG, DSKA0001.IMG, ... (four\n"
      "digits, 0000 to 9999), shown by number. Blank images are made with mkfs.fat\n"
      "(dosfstools), files are written with mtools. No image is ever replaced by\n"
      "another, and a renumbering stopped part-way is finished by the next run.");
  // The returned function shares ownership of both objects. The parser writes into the options
  // after this function has returned, so they could not be locals.
  auto options = std::make_shared<ImgOptions>();
  auto commands = std::make_shared<std::vector<ImgCommand>>();
  // Each command's function is bound to the shared options but called only after parsing, when
  // they are filled. `context` is held by reference and must outlive the commands.
  const auto add = [&](std::string_view name, std::string_view help, auto run) {
    CLI::App* command = img->add_subcommand(std::string(name), std::string(help));
    commands->push_back({command, [&context, options, run] { return run(context, *options); }});
    return command;
  };

  CLI::App* made = add("new", "a blank floppy image in the lowest free slot", runNew);
  addFolder(*made, *options, "the folder of the slots (default: this one)");
  addSize(*made, *options, "720K or 1.44M (default)");
  // The transform passes a text that is no label through unchanged, so that the check is what
  // refuses it; a good one is stored in the form volumeLabel gives it.
  made->add_option("--label", options->label, "the volume label, up to 11 characters")
      ->type_name("TEXT")
      ->check([](const std::string& text) {
        return volumeLabel(text) ? std::string()
                                 : std::string(
                                       "not a volume label (up to 11 letters, digits, "
                                       "blanks or $%'-_@~`!(){}^#&)");
      })
      ->transform([](const std::string& text) { return volumeLabel(text).value_or(text); });
  made->add_option("--slot", options->slot, "this slot, or an error when it is taken")
      ->type_name("N")
      ->check(CLI::Range(0, kSlotCount - 1));

  CLI::App* list = add("list", "a row per slot: files, voices, free bytes, check", runList);
  addFolder(*list, *options, "the folder of the slots (default: this one)");
  addRowFormOptions(*list, options->form);

  CLI::App* check = add("check", "the whole check of images; one line a problem", runCheck);
  check->add_option("IMAGE", options->paths, "images, or one folder of slots")
      ->type_name("IMAGE...|DIR")
      ->required();

  CLI::App* renumber =
      add("renumber", "closes the gaps: slots from DSKA0000.IMG on",
          [](const ToolContext& c, const ImgOptions& o) { return runPlan(c, o, renumberSteps); });
  addFolder(*renumber, *options, "the folder of the slots (default: this one)");
  renumber->add_flag("--dry-run", options->dryRun, "only print the plan");

  // Neither move nor swap adds a folder or --dry-run option, so both work in the current folder
  // and carry their steps out at once.
  CLI::App* move =
      add("move", "an image into a free slot", [](const ToolContext& c, const ImgOptions& o) {
        // Capturing `o` by reference is enough, as runPlan calls the function before it returns.
        return runPlan(c, o,
                       [&o](const SlotFolder& folder) { return moveSteps(folder, o.from, o.to); });
      });
  addSlot(*move, "FROM", options->from, "the slot of the image");
  addSlot(*move, "TO", options->to, "a free slot");

  CLI::App* swap =
      add("swap", "two slots exchange their images", [](const ToolContext& c, const ImgOptions& o) {
        return runPlan(c, o,
                       [&o](const SlotFolder& folder) { return swapSteps(folder, o.from, o.to); });
      });
  addSlot(*swap, "A", options->from, "a slot");
  addSlot(*swap, "B", options->to, "another slot");

  CLI::App* pack = add("pack", "voice, song and all files into the slots", runPack);
  pack->add_option("FILE", options->paths, "the files")->required();
  // The folder is an option here because the positional arguments are all taken as files.
  pack->add_option("--into", options->folder, "the folder of the slots (default: this one)")
      ->type_name("DIR");
  addSize(*pack, *options, "the size of new slots: 720K or 1.44M (default)");
  pack->add_flag("--dry-run", options->dryRun, "only print the plan");
  pack->add_flag("--force", options->force, "replace a file of the name already in the image");

  // Exactly one nested command is required, so the loop finds it; the last return only covers a
  // call without a parsed one.
  return {img, [&context, commands] {
            for (const ImgCommand& command : *commands) {
              if (command.command->parsed()) return guarded(context, command.run);
            }
            return kToolFailed;
          }};
}

}  // namespace zem
