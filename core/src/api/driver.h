// The analysis driver: one call from input text to the finished result
// document. Parses the pipeline and the input, applies the pipeline, chooses
// and runs exactly one analysis and its build operation, then trims and
// relabels the document. It renders nothing itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "morvane/options.h"
#include "morvane/result.h"
#include "report/document.h"

namespace morvane {

// `input_file` is the name of the analysed input, which some build
// operations copy into the document's metadata.
Result<AnalysisOutput> process_to_output(std::string_view input, const ProcessOptions& options,
                                         std::optional<std::string> input_file);

}  // namespace morvane
