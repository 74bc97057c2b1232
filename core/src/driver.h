// The analysis driver: one call from input text to the finished result
// document. Parses the pipeline and the input, applies the pipeline, chooses
// and runs exactly one analysis and its build operation, then trims and
// relabels the document. It renders nothing itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry.h"
#include "morvane.h"
#include "output.h"
#include "result.h"

namespace morvane {

// `input_file` is the name of the analysed input, which some build
// operations copy into the document's metadata.
Result<AnalysisOutput> process_to_output(std::string_view input, const ProcessOptions& options,
                                         std::optional<std::string> input_file);

// The N of a slot selector: "slot[" then an optional "+", one or more ASCII
// digits and "]", the value fitting 64 bits. Anything else selects no slot.
std::optional<std::uint64_t> parse_slot_selector(std::string_view text);

struct SlotGroups {
  KeyedGroups groups;                // key: the token text; members ascending
  std::vector<std::size_t> ungrouped;  // entries with no token at the slot
};

// Groups entries by the text of value token `slot` of their first line.
SlotGroups partition_by_slot(const std::vector<Entry>& entries, std::uint64_t slot);

// Member count descending, equal counts by key in ascending byte order.
void sort_slot_groups(KeyedGroups& groups);

}  // namespace morvane
