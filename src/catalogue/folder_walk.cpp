#include "catalogue/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "system/temporary_file.h"

namespace zem::scan {
namespace {

// The owner of an open folder.
struct CloseFolder {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// A folder's entry and what it leads to.
struct Entry {
  std::string name;
  struct stat info;
};

class Walker {
 public:
  Walker(const std::set<FileIdentity>& skip, Walk& walk) : skip_(skip), walk_(walk) {}

  void root(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      walk_.unreadable.push_back({path, "", std::strerror(errno)});
      return;
    }
    visit(path, info);
  }

 private:
  void visit(const std::string& path, const struct stat& info) {
    if (skip_.contains({info.st_dev, info.st_ino})) return;
    if (S_ISDIR(info.st_mode)) {
      folder(path, info);
    } else if (S_ISREG(info.st_mode)) {
      const std::int64_t ns =
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
      walk_.files.push_back({path, static_cast<std::uint64_t>(info.st_size), ns,
                             static_cast<std::uint64_t>(info.st_ino)});
    }
  }

  void folder(const std::string& path, const struct stat& info) {
    if (!folders_.insert({info.st_dev, info.st_ino}).second) return;
    std::vector<Entry> entries;
    if (!list(path, entries)) return;
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    const std::string base = path.back() == '/' ? path : path + "/";
    for (const Entry& entry : entries) visit(base + entry.name, entry.info);
  }

  // The folder's entries, each with what it leads to (a link to a folder is left out); the
  // folder is closed before its sub-folders are walked, so deep trees hold no descriptors.
  bool list(const std::string& path, std::vector<Entry>& entries) {
    const std::unique_ptr<DIR, CloseFolder> dir(::opendir(path.c_str()));
    if (!dir) {
      walk_.unreadable.push_back({path, "", std::strerror(errno)});
      return false;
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
      Entry met{std::string(name), {}};
      if (::fstatat(fd, entry->d_name, &met.info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISLNK(met.info.st_mode)) {
        // A link to a folder could lead back up the tree, so only links to files are taken.
        if (::fstatat(fd, entry->d_name, &met.info, 0) != 0 || !S_ISREG(met.info.st_mode)) {
          continue;
        }
      }
      entries.push_back(std::move(met));
    }
    const int error = errno;
    if (error != 0) {
      walk_.unreadable.push_back({path, "", std::strerror(error)});
      return false;
    }
    return true;
  }

  const std::set<FileIdentity>& skip_;
  Walk& walk_;
  std::set<FileIdentity> folders_;
};

}  // namespace

void walkRoot(const std::string& root, const std::set<FileIdentity>& skip, Walk& walk) {
  Walker(skip, walk).root(root);
}

}  // namespace zem::scan
