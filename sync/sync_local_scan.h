#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace vexan::sync {

// The MP3 files of a rule's folder, keyed by file name.
struct LocalScan {
  // File name (extension included) to the path where the walk met it; of two files with one
  // name the one met last counts.
  std::unordered_map<std::string, std::filesystem::path> files;
  // The root is a readable folder or an MP3 file; when false, `files` is empty and tells
  // nothing about what the folder holds.
  bool root_usable = false;
  // Every folder and entry below the root could be read.
  bool complete = false;
};

// Walks the tree under `local_path` depth first, in the order the file system lists each
// folder. A root that is a link is followed; links below it are neither followed nor counted.
// An entry counts when it is a regular file whose name is valid UTF-8 and ends in ".mp3"
// exactly (lower case). Unreadable parts are left out. Blocks on the file system.
LocalScan scan_local_mp3s(const std::string& local_path);

}  // namespace vexan::sync
