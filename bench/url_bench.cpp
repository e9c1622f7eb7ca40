// Parsing speed over the inputs of the WPT URL table (each with its base, as
// the URL constructor takes them). bench/url_node.mjs measures Node's URL on
// the same inputs.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/url/url.hpp"
#include "wpt_data.hpp"

namespace {

using platform::url::Url;

const std::vector<url_test::UrlCase>& cases() {
  static const std::vector<url_test::UrlCase> loaded = url_test::load_url_cases();
  return loaded;
}

platform::Result<Url> parse(const url_test::UrlCase& c) {
  return c.base ? Url::parse(c.input, *c.base) : Url::parse(c.input);
}

void BM_ParseWptInputs(benchmark::State& state) {
  for (auto _ : state) {
    for (const url_test::UrlCase& c : cases()) benchmark::DoNotOptimize(parse(c));
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(cases().size()));
}
BENCHMARK(BM_ParseWptInputs);

void BM_ParseAndSerializeWptInputs(benchmark::State& state) {
  for (auto _ : state) {
    for (const url_test::UrlCase& c : cases()) {
      platform::Result<Url> url = parse(c);
      if (url) benchmark::DoNotOptimize(url->href());
    }
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(cases().size()));
}
BENCHMARK(BM_ParseAndSerializeWptInputs);

// The inputs without a base, parsed as absolute URLs: the common case.
void BM_ParseAbsoluteWptInputs(benchmark::State& state) {
  std::vector<std::string> inputs;
  for (const url_test::UrlCase& c : cases()) {
    if (!c.base) inputs.push_back(c.input);
  }
  for (auto _ : state) {
    for (const std::string& input : inputs) benchmark::DoNotOptimize(Url::parse(input));
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(inputs.size()));
}
BENCHMARK(BM_ParseAbsoluteWptInputs);

// Only the inputs that parse: failures cost Node an exception each, so this is
// the fairer comparison.
void BM_ParseValidWptInputs(benchmark::State& state) {
  std::vector<url_test::UrlCase> valid;
  for (const url_test::UrlCase& c : cases()) {
    if (!c.failure) valid.push_back(c);
  }
  for (auto _ : state) {
    for (const url_test::UrlCase& c : valid) benchmark::DoNotOptimize(parse(c));
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(valid.size()));
}
BENCHMARK(BM_ParseValidWptInputs);

}  // namespace

BENCHMARK_MAIN();
