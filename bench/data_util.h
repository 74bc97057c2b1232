// Input data for the benchmarks, read from the shared data folder beside the
// checkout. Every loader aborts with a clear message when the data is absent.
#pragma once

#include <cstddef>
#include <string>

namespace morvane::bench {

// The whole file data_dir()/relative.
std::string read_data_file(const std::string& relative);

// The 16 logs of logs/ concatenated (each ends with "\n"), repeated until the
// text holds at least `min_bytes` bytes (at least once).
std::string logs_text(std::size_t min_bytes);

// One JSON array whose elements are the documents of json/*.json, repeated
// until the text holds at least `min_bytes` bytes.
std::string json_document(std::size_t min_bytes);

constexpr std::size_t MiB = 1024 * 1024;

}  // namespace morvane::bench
