// The shared data folder as the tests read it: one file of it, or its logs
// and their lines.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::testing {

// The bytes of the file at `path`; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

// A file of the shared data folder, or none when the folder is absent.
std::optional<std::string> data_file(const std::string& relative);

// The logs of the shared data folder as (file name, text), sorted by name;
// empty when the folder is absent.
std::vector<std::pair<std::string, std::string>> read_logs();

// The lines of `text` as line input splits them.
std::vector<std::string_view> log_lines(std::string_view text);

}  // namespace morvane::testing
