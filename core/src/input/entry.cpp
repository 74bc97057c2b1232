#include "input/entry.h"

namespace morvane {

std::vector<std::uint64_t> Entry::line_numbers() const {
  std::vector<std::uint64_t> numbers(line_count());
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = line_number(i);
  return numbers;
}

std::size_t Entry::content_size() const {
  std::size_t n = first_.size();
  if (rest_) {
    for (std::string_view l : *rest_) n += 1 + l.size();
  }
  return n;
}

void Entry::append_content(std::string& out) const {
  out.append(first_);
  if (!rest_) return;
  for (std::string_view l : *rest_) {
    out.push_back('\n');
    out.append(l);
  }
}

std::string Entry::content() const {
  if (!rest_) return std::string(first_);
  std::string out;
  out.reserve(content_size());
  append_content(out);
  return out;
}

}  // namespace morvane
