// The JSON form of the result document: its records in their fixed key order.
#pragma once

#include <string>

#include "report/document.h"

namespace morvane {

// The document as indented JSON.
std::string to_json(const AnalysisOutput& output);

}  // namespace morvane
