// The statistics of the n-gram scores, as the detector computes them and as
// the outlier-focused document carries them.
#pragma once

namespace morvane {

struct ScoreStatsOutput {
  double min = 0.0;
  double max = 0.0;
  double mean = 0.0;
  double median = 0.0;
};

}  // namespace morvane
