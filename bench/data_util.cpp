/*
 * Loads benchmark inputs from the folder given by MORVANE_DATA_DIR, and exits with status 2 when a
 * folder or file is absent. Both builders join every matching file of one subfolder in sorted path
 * order. They then repeat that block until the requested size is reached.
 */
#include "data_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace morvane::bench {
namespace {

std::filesystem::path data_dir() { return MORVANE_DATA_DIR; }

std::vector<std::filesystem::path> files_in(const std::string& folder, const std::string& extension) {
  std::vector<std::filesystem::path> files;
  const auto dir = data_dir() / folder;
  if (!std::filesystem::is_directory(dir)) {
    std::fprintf(stderr, "benchmark data missing: %s\n", dir.c_str());
    std::exit(2);
  }
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() == extension) files.push_back(e.path());
  }
  // Sorting fixes the order of the joined text, which directory iteration leaves unspecified.
  std::sort(files.begin(), files.end());
  return files;
}

std::string read_path(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "benchmark data missing: %s\n", path.c_str());
    std::exit(2);
  }
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string read_data_file(const std::string& relative) { return read_path(data_dir() / relative); }

std::string logs_text(std::size_t min_bytes) {
  std::string once;
  for (const auto& f : files_in("logs", ".log")) {
    once += read_path(f);
    // A missing final newline is added, so a file's last line never runs into the next file's
    // first line.
    if (!once.empty() && once.back() != '\n') once.push_back('\n');
  }
  std::string text = once;
  while (text.size() < min_bytes) text += once;
  return text;
}

std::string json_document(std::size_t min_bytes) {
  std::vector<std::string> docs;
  for (const auto& f : files_in("json", ".json")) docs.push_back(read_path(f));
  std::string text = "[";
  bool first = true;
  // The do-while writes each document at least once, even for min_bytes 0, and the flag puts
  // commas between elements across repetitions too.
  do {
    for (const std::string& d : docs) {
      if (!first) text.push_back(',');
      first = false;
      text += d;
    }
  } while (text.size() < min_bytes);
  text.push_back(']');
  return text;
}

}  // namespace morvane::bench
