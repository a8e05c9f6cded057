#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/near_copies.h"
#include "library/voice_record.h"

// What a scan reads from one file on disk, on a worker thread: the voices of a voice, song or
// all file, or of every such file inside a disk image, with their hashes.
namespace zem::scan {

struct Voice {
  int set = 0;
  int position = 1;
  std::array<std::uint8_t, 10> name{};
  std::string nameText;
  int category = 0;
  std::uint64_t soundHash = 0;
  std::uint64_t voiceHash = 0;
  near_copies::Bands bands{};  ///< the hashes of the sound's bands, for the near-copy index
};

/// A voice, song or all file (inImage empty for the file itself), or a file or folder inside
/// an image that could not be read (problem set, no voices).
struct Source {
  std::string inImage;
  std::string problem;
  std::vector<Voice> voices;  ///< whole voice sets, kVoicesPerBank voices each
};

/// A file on disk as the scan read it.
struct ReadFile {
  bool image = false;
  std::string problem;  ///< why the file itself could not be read; empty when it could
  std::vector<Source> sources;
  std::vector<std::string> passedOverInImage;  ///< the image's files of no kind of the keyboard's
  bool read = false;  ///< opened and read (a file of no interest is passed after its first bytes)
};

/// Reads, recognises and hashes one file. A file of no kind of the keyboard's, neither
/// image nor voice, song or all file, has no sources and no problem.
ReadFile readFile(const std::string& path);

/// A file to be read and its size, for sharing the work out.
struct FileToRead {
  std::string path;
  std::uint64_t size = 0;
};

/// How the reader pool reads one file and starts one worker thread: readFile and a plain
/// std::thread, unless a test stands in for them.
struct ReaderPoolSeams {
  std::function<ReadFile(const std::string&)> read = readFile;
  std::function<std::thread(std::function<void()>)> startThread = [](std::function<void()> work) {
    return std::thread(std::move(work));
  };
};

/// Reads the files on worker threads and hands each one to `take` on the calling thread, in
/// the order given. Only a few files are held at once and their bytes are bounded, whatever
/// the files. Where fewer threads can be started than asked for (a process limit), those that
/// started do the work, and with none the calling thread reads. An exception from `take` stops
/// the workers and comes out of readInOrder once they have ended.
void readInOrder(std::span<const FileToRead> files, unsigned threads,
                 const std::function<void(std::size_t, ReadFile&&)>& take,
                 const ReaderPoolSeams& seams = {});

/// The number of worker threads that suits this machine.
unsigned defaultThreads();

}  // namespace zem::scan
