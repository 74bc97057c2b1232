/*
 * Turns input text and options into one finished result document. The pipeline text is parsed
 * first, then the input by its format: JSON becomes a list of root values, and line or block text
 * becomes a view with its entry parser. The applied pipeline picks either a group_by partition or
 * one algorithm; without a pipeline, JSON defaults to subtree and text to patterns. The choice is
 * then sent, by the kind of input held, to analyse_lines or analyse_values, and each runs its
 * analyser and hands the result to an OutputBuilder. top and label are applied to the built
 * document last. run serves both the plain call and the cost preview, which differ only in the
 * CostMeasure they pass.
 */
#include "api/driver.h"

#include <span>
#include <utility>

#include "analyses/edit_distance_clusters.h"
#include "analyses/ngram_outliers.h"
#include "analyses/schema_clustering.h"
#include "analyses/slot_groups.h"
#include "analyses/subtrees.h"
#include "analyses/templates.h"
#include "base/numbers.h"
#include "input/entry_parser.h"
#include "input/input_kind.h"
#include "input/json_roots.h"
#include "json/reader.h"
#include "pipeline/apply.h"
#include "pipeline/parser.h"
#include "report/budget.h"
#include "report/build.h"
#include "report/cost_preview.h"
#include "report/edits.h"

namespace morvane {
namespace {

using pipeline::Algorithm;
using pipeline::AppliedPipeline;
using pipeline::PipelineInput;

// Builds text such as "parse error at position 7: <message>" from the offset and message the
// pipeline parser reports.
std::string parse_error_text(const pipeline::ParseError& error) {
  std::string text = "parse error at position ";
  append_u64(text, error.position);
  text += ": ";
  text += error.message;
  return text;
}

// Reader errors keep their message behind a fixed prefix. A document whose roots give no value is
// refused here, so the analyses are never handed an empty list of values.
Result<PipelineInput> parse_json_input(std::string_view input) {
  Result<json::Value> document = json::parse(input);
  if (!document) return Error{"Failed to parse JSON array: JSON parse error: " + document.error()};
  Result<std::vector<json::Value>> values = root_values(std::move(document).value());
  if (!values.ok()) return Error{"Failed to parse JSON array: " + values.error()};
  if (values.value().empty()) return Error{"No JSON objects found in input"};
  return PipelineInput{PipelineInput::JsonValues{std::move(values).value()}};
}

// Only an empty text has no entries.
Result<PipelineInput> text_input(std::string_view input, const EntryParser& parser) {
  if (input.empty()) return Error{"Input is empty"};
  return PipelineInput{PipelineInput::Lines{input, parser}};
}

// The input text as the data of the pipeline, by its kind.
Result<PipelineInput> parse_input(std::string_view input, const InputFormat& format) {
  // A format whose entry parser is null is read as JSON; any other format gives the parser that
  // cuts the text into lines or blocks.
  auto parser = entry_parser_for(format);
  if (!parser.ok()) return std::move(parser).take_error();
  if (!parser.value()) return parse_json_input(input);
  return text_input(input, *parser.value());
}

// ---- Line and block input -----------------------------------------------------

Result<AnalysisOutput> analyse_lines(const PipelineInput::Lines& lines, const AppliedPipeline& choice,
                                     const ProcessOptions& options, std::optional<std::string> input_file,
                                     CostMeasure* priced) {
  // group_by takes precedence over the algorithm. On text, only a slot selector is accepted,
  // because grouping by a field name needs JSON values.
  if (choice.group_by) {
    const auto slot = parse_slot_selector(*choice.group_by);
    if (!slot) {
      return Error{"group_by(." + *choice.group_by +
                   ") requires JSON input; use group_by(slot[N]) for line/block format"};
    }
    const SlotGroups groups = partition_by_slot(lines.text, lines.parser, *slot);
    OutputBuilder builder{options.budget, std::move(input_file)};
    return std::move(builder).build_from_entry_slot_groups(*slot, groups, lines.text, lines.parser);
  }
  switch (choice.algorithm.kind) {
    case Algorithm::Kind::Summarize:
    case Algorithm::Kind::Patterns: {
      // The templates take the entries one by one as the parser cuts them.
      // Their items can be priced as they are made, unless top is to cut
      // the document first.
      TemplateExtractor extractor;
      extractor.process(lines.text, lines.parser);
      OutputBuilder builder{options.budget, std::nullopt, choice.top ? nullptr : priced};
      return std::move(builder).build_from_templates(std::move(extractor));
    }
    case Algorithm::Kind::Similar: {
      EditDistanceClusterer clusterer;
      // The clusterer uses the threshold carried by the pipeline's algorithm, not a fixed value.
      clusterer.threshold = choice.algorithm.threshold;
      clusterer.process(lines.text, lines.parser);
      OutputBuilder builder{options.budget, std::nullopt};
      return std::move(builder).build_from_clusters(clusterer, lines.text, lines.parser);
    }
    case Algorithm::Kind::Outliers: {
      // An n-gram of no words matches every entry alike and scores nothing.
      if (options.ngram_size == 0) return Error{"ngram_size must be at least 1"};
      NgramOutlierDetector detector(options.ngram_size, options.outlier_threshold);
      detector.process(lines.text, lines.parser);
      OutputBuilder builder{options.budget, std::nullopt};
      return std::move(builder).build_from_ngrams(detector, lines.text, lines.parser);
    }
    // Both kinds fall out of the switch to the error below, because they work only on JSON values.
    case Algorithm::Kind::Schemas:
    case Algorithm::Kind::Subtree: break;
  }
  return Error{"the 'schemas' and 'subtree' algorithms require JSON input; use --format json"};
}

// ---- JSON input -----------------------------------------------------------------

AnalysisOutput cluster_schemas(std::vector<json::Value> values, double threshold, const ProcessOptions& options,
                               std::optional<std::string> input_file) {
  // Serves both similar, with the pipeline's threshold, and schemas, with a fixed threshold of
  // 0.8; the depth comes from the options.
  SchemaClusterer clusterer;
  clusterer.threshold = threshold;
  clusterer.depth = options.depth;
  clusterer.process(values);
  OutputBuilder builder{options.budget, std::move(input_file)};
  return std::move(builder).build_from_schemas(clusterer, values);
}

Result<AnalysisOutput> analyse_values(std::vector<json::Value> values, const AppliedPipeline& choice,
                                      const ProcessOptions& options, std::optional<std::string> input_file) {
  if (choice.group_by) {
    // No more values without the field are listed than the budget can keep.
    const std::size_t listed = grouped_budget_cut(options.budget, 0, values.size()).kept_second;
    // The partition's groups, its count of unmatched values and the unmatched values themselves
    // all go to the builder along with the full value list.
    const pipeline::FieldPartition partition = pipeline::partition_by_field(values, *choice.group_by, listed);
    OutputBuilder builder{options.budget, std::move(input_file)};
    return std::move(builder).build_from_value_groups(*choice.group_by, partition.groups, partition.unmatched_count,
                                                      partition.unmatched, values);
  }
  switch (choice.algorithm.kind) {
    case Algorithm::Kind::Similar:
      return cluster_schemas(std::move(values), choice.algorithm.threshold, options, std::move(input_file));
    // Unlike similar, schemas takes no threshold from the pipeline and always clusters at 0.8.
    case Algorithm::Kind::Schemas: return cluster_schemas(std::move(values), 0.8, options, std::move(input_file));
    // On JSON input, summarize is handled as subtree.
    case Algorithm::Kind::Summarize:
    case Algorithm::Kind::Subtree: {
      // The finder runs over the array of the values without it being built.
      const std::span<const json::Value> root_elements = values;
      SubtreeFinder finder;
      finder.process(root_elements);
      OutputBuilder builder{options.budget, std::move(input_file)};
      return std::move(builder).build_from_subtree(finder, root_elements);
    }
    case Algorithm::Kind::Patterns:
      return Error{
          "the 'patterns' algorithm requires line or block input; use --format line or --format "
          "block"};
    // Outliers falls out of the switch to the error below, since n-gram scoring needs line or
    // block entries.
    case Algorithm::Kind::Outliers: break;
  }
  return Error{
      "the 'outliers' algorithm requires line or block input; use --format line or --format "
      "block"};
}

// process_to_output, where a build may price its items in `priced` rather
// than keep them (null: every build keeps them).
Result<AnalysisOutput> run(std::string_view input, const ProcessOptions& options, std::optional<std::string> input_file,
                           CostMeasure* priced) {
  // The pipeline is parsed before the input, so a malformed pipeline is reported even when the
  // input is also bad.
  std::optional<std::vector<pipeline::Stage>> stages;
  if (options.pipeline) {
    auto parsed = pipeline::parse_pipeline(*options.pipeline);
    if (!parsed.ok()) return Error{parse_error_text(parsed.error())};
    stages = std::move(parsed.value());
  }

  auto data = parse_input(input, options.input_format);
  if (!data.ok()) return std::move(data).take_error();

  AppliedPipeline choice;
  if (stages) {
    auto applied = pipeline::apply_pipeline(std::move(*stages), std::move(data.value()));
    if (!applied.ok()) return std::move(applied).take_error();
    choice = std::move(applied.value());
  } else {
    // The kind is read before choice.input takes the data, because the move leaves data.value() in
    // a moved-from state.
    const bool is_json = std::holds_alternative<PipelineInput::JsonValues>(data.value().data);
    choice.input = std::move(data.value());
    // Without a pipeline there is no group_by, top or label; only the default algorithm is set.
    choice.algorithm.kind = is_json ? Algorithm::Kind::Subtree : Algorithm::Kind::Patterns;
  }

  // Lines are passed as a view, while JSON values are moved out of choice.input into the analysis.
  // After this call, choice.input no longer holds those values.
  auto output = std::visit(
      [&](auto& held) -> Result<AnalysisOutput> {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, PipelineInput::Lines>) {
          return analyse_lines(held, choice, options, std::move(input_file), priced);
        } else {
          return analyse_values(std::move(held.values), choice, options, std::move(input_file));
        }
      },
      choice.input.data);
  // top and label change only a successfully built document, and top is applied before label.
  if (!output.ok()) return output;
  if (choice.top) apply_top(output.value(), *choice.top);
  if (choice.label) apply_label(output.value(), *choice.label);
  return output;
}

}  // namespace

// Passes no CostMeasure, so every build keeps all of its items.
Result<AnalysisOutput> process_to_output(std::string_view input, const ProcessOptions& options,
                                         std::optional<std::string> input_file) {
  return run(input, options, std::move(input_file), nullptr);
}

// Runs the same path with a CostMeasure that the template build may fill instead of keeping its
// items. No input file name is given. The preview is then made from the document and the measure
// together.
Result<CostPreviewOutput> cost_preview_of(std::string_view input, const ProcessOptions& options) {
  CostMeasure priced;
  auto output = run(input, options, std::nullopt, &priced);
  if (!output.ok()) return std::move(output).take_error();
  return cost_preview(output.value(), std::move(priced));
}

}  // namespace morvane
