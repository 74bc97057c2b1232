/*
 * Computes the edit distance over code points by filling every cell of a flat (|x|+1)-by-(|y|+1)
 * table, where row i, column j holds the distance between the first i and the first j code points.
 */
#include "testing/full_table_distance.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text.h"

namespace morvane::testing {

std::uint64_t full_table_distance(std::string_view a, std::string_view b) {
  if (a.empty()) return b.size();
  if (b.empty()) return a.size();
  const std::u32string x = text::code_points(a), y = text::code_points(b);
  const std::size_t w = y.size() + 1;
  std::vector<std::uint64_t> t((x.size() + 1) * w);  // row i, column j at i * w + j
  for (std::size_t i = 0; i <= x.size(); ++i) t[i * w] = i;
  for (std::size_t j = 0; j <= y.size(); ++j) t[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    for (std::size_t j = 1; j <= y.size(); ++j) {
      // Takes the cheapest of deletion, insertion, or match/substitution; for example, "ab" to "b"
      // ends at 1.
      t[i * w + j] = std::min(
          {t[(i - 1) * w + j] + 1, t[i * w + j - 1] + 1, t[(i - 1) * w + j - 1] + (x[i - 1] == y[j - 1] ? 0u : 1u)});
    }
  }
  return t[x.size() * w + y.size()];
}

}  // namespace morvane::testing
