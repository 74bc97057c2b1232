/*
 * Reads the shared test data folder under MORVANE_DATA_DIR. read_file returns a file's raw bytes;
 * data_file and read_logs build paths below the folder, check that they exist and pass them to
 * read_file. log_lines splits a text into its lines with a line-mode EntryParser.
 */
#include "testing/shared_data.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "input/entry_parser.h"

namespace morvane::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Streaming the whole buffer copies every byte, and binary mode keeps "\r\n" as it is. A stream
  // that failed to open copies nothing, so the result is empty.
  text << in.rdbuf();
  return text.str();
}

std::optional<std::string> data_file(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path(MORVANE_DATA_DIR) / relative;
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return read_file(path);
}

std::vector<std::pair<std::string, std::string>> read_logs() {
  std::vector<std::pair<std::string, std::string>> logs;
  const std::filesystem::path dir = std::filesystem::path(MORVANE_DATA_DIR) / "logs";
  if (!std::filesystem::is_directory(dir)) return logs;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".log") continue;
    logs.emplace_back(e.path().filename().string(), read_file(e.path()));
  }
  // Directory iteration order is unspecified, so the logs are sorted to give the same order on
  // every run. File names within one folder differ, so the sort orders by name alone.
  std::sort(logs.begin(), logs.end());
  return logs;
}

std::vector<std::string_view> log_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  for (const Entry& e : EntryParser(ParseMode::Line).parse(text)) lines.push_back(e.line(0));
  return lines;
}

}  // namespace morvane::testing
