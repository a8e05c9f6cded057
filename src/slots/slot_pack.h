#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "slots/blank_image.h"
#include "system/program_runner.h"

namespace zem {

/// What `img pack` is asked for.
struct PackRequest {
  std::vector<std::filesystem::path> files;
  std::filesystem::path into = ".";
  /// The size new slots are made in.
  FloppySize size = FloppySize::M144;
  /// Only the plan is told; nothing is written.
  bool dryRun = false;
  /// A file of the name already in the image is replaced rather than kept.
  bool force = false;
};

/// Puts the voice, song and all files into the slots: into the last slot while it has room
/// (clusters and root entries), then into new slots made as makeBlankImage makes them, each
/// under its upper-case 8.3 name through writeIntoImage. Tells each file's fate in one line as
/// it goes ("LEAD.A1V -> DSKA0003.IMG/LEAD.A1V"; a file without an 8.3 name, of no keyboard
/// kind or already in the image is named and skipped). Throws SlotError, naming the file and
/// the reason, when a file cannot be read or an image cannot be written; the images written
/// before keep their files.
void packFiles(const PackRequest& request, ProgramRunner& runner,
               const std::function<void(const std::string&)>& tell);

}  // namespace zem
