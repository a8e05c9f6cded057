#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "library/voice_file_format.h"

// A collection for the catalogue's tests, made from the byte layouts: voice, song and all
// files in nested folders, a floppy image holding files, exact duplicates, a sound duplicate
// under another name, damaged files, odd file names and a link that would loop.
namespace zem::test {

/// 128 voices named "Q" + the tag + the position ("Q07-005"), of category 0, each of a sound
/// of its own that follows from the tag.
VoiceSetContents fillerSet(int tag);

/// Where the collection's files lie, under its root:
///   a/strings.a1v      voice file: 1 "Warm Pad" (Pd), 2 "Grand Pno" (Pf)
///   a/b/tune.a1s       song file: 5 "Grand Pno", equal to strings.a1v's voice 2
///   a/loop             a link to "..", which a scan does not follow
///   a/outside          a link to ../outside, a folder beside the root holding far.a1v
///   all/every.all      all file: set 1 voice 3 "warm pad" (Ld, another sound), set 2 voice 7
///                      "Piano Soft" (Pf), Grand Pno's sound under another name
///   disks/floppy.img   a 1.44 MB floppy: SUB/LEAD.A1V (voice file: 128 "Grand Pno"),
///                      BAD.A1V (its chain reaches a free cluster), README.TXT
///   bad/short.a1v      a voice file cut short in its voices (3000 bytes)
///   bad/cut.all        an all file of two sets, cut short in the second's voices
///   odd\xff.a1v        voice file named with a byte that is not UTF-8: 10 "Odd Name"
///   new\nline.a1v      voice file named with a line feed: 11 "Newline"
///   notes.txt, empty   no files of the keyboard's
struct VoiceCollection {
  std::filesystem::path root;
  /// Makes the collection in a new folder `root`.
  explicit VoiceCollection(std::filesystem::path folder);
  /// The absolute path of a file in it, as a scan records it.
  std::string at(const std::string& relative) const;
  /// The size bytes/cut.all is cut to, and the size its second set's voices would need.
  std::size_t cutAllSize = 0;
  std::size_t cutAllNeeds = 0;
};

}  // namespace zem::test
