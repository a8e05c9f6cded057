/*
 * Collects what an image walk reports into three lists, each in the order its calls came, so that
 * a test can compare them once the walk is over.
 */
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "images/fat_image.h"

namespace zem::test {

/// Everything a walk through an image reported, in order.
struct WalkRecord : ImageVisitor {
  std::vector<std::pair<std::string, DirEntry>> files;
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, ReadFault>> unreadableFolders;

  void file(std::string_view path, const DirEntry& entry) override {
    // The pair builds a string of its own from the view, so the record does not depend on the
    // walker's characters after the call.
    files.emplace_back(path, entry);
  }
  void folder(std::string_view path, const DirEntry&) override { folders.emplace_back(path); }
  void unreadable(std::string_view path, ReadFault fault) override {
    unreadableFolders.emplace_back(path, fault);
  }

  std::vector<std::string> filePaths() const {
    std::vector<std::string> paths;
    for (const auto& [path, entry] : files) paths.push_back(path);
    return paths;
  }
};

}  // namespace zem::test
