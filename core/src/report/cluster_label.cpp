/*
 * Derives a cluster's short name from the first line of its representative text, with any trailing
 * carriage return dropped. The name is the words between the first ']' and the next ']', or to the
 * line's end if there is no second one. Leading log-level words are skipped and the rest are
 * joined with single spaces. The result is capped at 60 characters as text::prefix_chars counts
 * them.
 */
#include "report/cluster_label.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace morvane {

std::string cluster_label(std::string_view representative) {
  std::string_view line = representative;
  if (const std::size_t nl = line.find('\n'); nl != std::string_view::npos) {
    line = line.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  constexpr std::size_t kMaxChars = 60;
  const std::size_t open = line.find(']');
  // Without a ']' there is no bracketed prefix to skip, so the line itself, cut to the cap, is the
  // name.
  if (open == std::string_view::npos) return std::string(text::prefix_chars(line, kMaxChars));

  std::string_view piece = line.substr(open + 1);
  if (const std::size_t close = piece.find(']'); close != std::string_view::npos) piece = piece.substr(0, close);

  std::vector<std::string_view> words;
  std::size_t word_start = 0;
  bool in_word = false;
  // Splits on white space by decoded code point, so multi-byte characters stay whole inside a
  // word.
  for (std::size_t i = 0; i < piece.size();) {
    const text::Decoded d = text::decode(piece, i);
    if (text::is_white_space(d.cp)) {
      if (in_word) words.push_back(piece.substr(word_start, i - word_start));
      in_word = false;
    } else if (!in_word) {
      in_word = true;
      word_start = i;
    }
    i += d.length;
  }
  if (in_word) words.push_back(piece.substr(word_start));

  // Compares case-insensitively: "warn" and "Warn" both match "WARN".
  auto is_level = [](std::string_view word) {
    const std::string upper = text::to_upper(word);
    return std::find(LOG_LEVEL_WORDS.begin(), LOG_LEVEL_WORDS.end(), upper) != LOG_LEVEL_WORDS.end();
  };
  std::size_t first = 0;
  while (first < words.size() && is_level(words[first])) ++first;
  // If every word is a level, or there are no words, this falls back to the raw line. Example:
  // "[main] WARN disk full" gives the words WARN, disk, full, and the label "disk full".
  if (first == words.size()) return std::string(text::prefix_chars(line, kMaxChars));

  std::string joined;
  for (std::size_t i = first; i < words.size(); ++i) {
    if (i > first) joined.push_back(' ');
    joined.append(words[i]);
  }
  return std::string(text::prefix_chars(joined, kMaxChars));
}

}  // namespace morvane
