#pragma once

#include <filesystem>
#include <system_error>

#include "system/file_layer.h"

namespace zem {

/// Gives a file a new name in the same file system without ever replacing a file of that name:
/// file_exists when one is there. renameat2's RENAME_NOREPLACE where the file system has it,
/// else a hard link and the old name's removal; where neither is had (a FAT stick without
/// RENAME_NOREPLACE), a look first leaves only a moment for another program to get in between.
std::error_code moveWithoutReplacing(const std::filesystem::path& from,
                                     const std::filesystem::path& to);

/// Swaps the files of two names in one step (renameat2's RENAME_EXCHANGE): either both names
/// have changed or neither. operation_not_supported where the file system cannot do it.
std::error_code exchangeFiles(const std::filesystem::path& a, const std::filesystem::path& b);

/// Makes the renames in a folder durable. Some file systems refuse to sync a folder; that
/// changes nothing about the renames, so it is not an error.
void syncFolder(const std::filesystem::path& folder, const FileLayer& files = FileLayer::system());

}  // namespace zem
