#include "catalogue/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

#include "catalogue/scan_reading.h"
#include "system/temporary_file.h"

namespace zem::scan {
namespace {

// The owner of an open folder.
struct CloseFolder {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// What the walk keeps of an entry's stat: every folder's entries are held until the walk.
struct Met {
  mode_t mode = 0;
  FileIdentity identity;
  std::uint64_t size = 0;
  std::int64_t mtimeNs = 0;
};

Met metOf(const struct stat& info) {
  return {info.st_mode,
          {info.st_dev, info.st_ino},
          static_cast<std::uint64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

// A folder's entry and what it leads to.
struct Entry {
  std::string name;
  Met met;
};

// What a folder holds, in name order, or the error that stopped its reading.
struct Listing {
  std::vector<Entry> entries;
  int error = 0;
};

// The folder's entries, each with what it leads to (a link to a folder is left out); the
// folder is closed before its sub-folders are listed, so deep trees hold no descriptors.
Listing listed(const std::string& path) {
  Listing listing;
  const std::unique_ptr<DIR, CloseFolder> dir(::opendir(path.c_str()));
  if (!dir) {
    listing.error = errno;
    return listing;
  }
  const int fd = ::dirfd(dir.get());
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    // A temporary file of a write (a whole image's copy, say) is never part of a collection,
    // nor is one that a write ended by force left behind.
    if (name == "." || name == ".." || isTemporaryFileName(name)) continue;
    struct stat info {};
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(info.st_mode)) {
      // A link to a folder could lead back up the tree, so only links to files are taken.
      if (::fstatat(fd, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
    }
    listing.entries.push_back({std::string(name), metOf(info)});
  }
  listing.error = errno;
  if (listing.error != 0) listing.entries.clear();
  std::sort(listing.entries.begin(), listing.entries.end(),
            [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return listing;
}

// A folder to list, by one of the paths that lead to it.
struct Folder {
  std::string path;
  FileIdentity identity;
};

// Most of a walk's time is the system's look at each entry, which threads share well when
// each has folders of its own: the folders are listed depth by depth, each depth's at once.
constexpr unsigned kListingThreads = 4;

class Walker {
 public:
  Walker(const std::set<FileIdentity>& skip, Walk& walk) : skip_(skip), walk_(walk) {}

  void root(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      walk_.unreadable.push_back({path, "", std::strerror(errno)});
      return;
    }
    const Met met = metOf(info);
    if (S_ISDIR(met.mode) && !skip_.contains(met.identity)) listAll({{path, met.identity}});
    visit(path, met);
  }

 private:
  // Lists every folder under those given, each once, however many paths lead to it.
  void listAll(std::vector<Folder> depth) {
    for (const Folder& folder : depth) listings_.try_emplace(folder.identity);
    while (!depth.empty()) {
      listDepth(depth);
      std::vector<Folder> next;
      for (const Folder& folder : depth) {
        const std::string base = folder.path.back() == '/' ? folder.path : folder.path + "/";
        for (const Entry& entry : listings_[folder.identity].entries) {
          const FileIdentity& identity = entry.met.identity;
          if (S_ISDIR(entry.met.mode) && !skip_.contains(identity) &&
              listings_.try_emplace(identity).second) {
            next.push_back({base + entry.name, identity});
          }
        }
      }
      depth = std::move(next);
    }
  }

  // Lists the folders on a few threads, this one among them; with no more threads to be had
  // (a process limit), those started do the work.
  void listDepth(const std::vector<Folder>& folders) {
    std::vector<Listing*> into;
    into.reserve(folders.size());
    for (const Folder& folder : folders) into.push_back(&listings_[folder.identity]);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i = next++; i < folders.size(); i = next++) {
        *into[i] = listed(folders[i].path);
      }
    };
    std::vector<std::thread> helpers;
    const std::size_t threads =
        std::min<std::size_t>(std::min(kListingThreads, defaultThreads()), folders.size());
    try {
      while (helpers.size() + 1 < threads) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& helper : helpers) helper.join();
  }

  // The walk in name order, from the listings; a folder met again is not walked twice.
  void visit(const std::string& path, const Met& met) {
    if (skip_.contains(met.identity)) return;
    if (S_ISDIR(met.mode)) {
      if (!folders_.insert(met.identity).second) return;
      const Listing& listing = listings_.at(met.identity);
      if (listing.error != 0) {
        walk_.unreadable.push_back({path, "", std::strerror(listing.error)});
        return;
      }
      const std::string base = path.back() == '/' ? path : path + "/";
      for (const Entry& entry : listing.entries) visit(base + entry.name, entry.met);
    } else if (S_ISREG(met.mode)) {
      walk_.files.push_back({path, met.size, met.mtimeNs, met.identity.second});
    }
  }

  const std::set<FileIdentity>& skip_;
  Walk& walk_;
  std::map<FileIdentity, Listing> listings_;
  std::set<FileIdentity> folders_;
};

}  // namespace

void walkRoot(const std::string& root, const std::set<FileIdentity>& skip, Walk& walk) {
  Walker(skip, walk).root(root);
}

}  // namespace zem::scan
