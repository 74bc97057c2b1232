// The analysis driver: one call from input text to the finished result
// document. Parses the pipeline and the input, applies the pipeline, chooses
// and runs exactly one analysis and its build operation, then trims and
// relabels the document; or prices that document for the cost preview. It
// renders nothing itself.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "morvane/options.h"
#include "morvane/result.h"
#include "report/cost_preview.h"
#include "report/document.h"

namespace morvane {

// `input_file` is the name of the analysed input, which some build
// operations copy into the document's metadata. The document may view
// `input` (report/document.h): it is read only while `input` is alive.
Result<AnalysisOutput> process_to_output(std::string_view input, const ProcessOptions& options,
                                         std::optional<std::string> input_file);

// The cost preview of the document that process_to_output gives. The
// template build prices its items as it makes them, where no top stage is to
// cut them afterwards, so that its whole document is never held.
Result<CostPreviewOutput> cost_preview_of(std::string_view input, const ProcessOptions& options);

// Runs `work`, a call's whole road; a size limit that the input reaches
// inside it (2^31 template groups, 4 GiB of distinct texts and the like,
// thrown as std::length_error) ends the call as an input error, "Input too
// large: {}" with the limit, not as a failure of the system.
template <class Work>
auto refusing_oversized(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const std::length_error& limit) {
    return Error{std::string("Input too large: ") + limit.what()};
  }
}

}  // namespace morvane
