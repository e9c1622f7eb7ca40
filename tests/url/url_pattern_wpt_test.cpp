// The web-platform-tests URL Pattern table, run through UrlPattern the way
// the browsers' harness runs it through URLPattern. The pass count is
// recorded and may only go up.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/url/url.hpp"
#include "platform/url/url_pattern.hpp"
#include "wpt_data.hpp"

namespace {

using platform::Json;
using platform::url::Url;
using platform::url::UrlPattern;
using platform::url::UrlPatternComponentResult;
using platform::url::UrlPatternInit;
using platform::url::UrlPatternOptions;
using platform::url::UrlPatternResult;

// Raise this when more cases pass; never lower it.
constexpr int URL_PATTERN_TEST_DATA_PASSING = 369;

// The eight component names, in the same order as the member pointers in init_of, which pairs them
// by index; check_case walks this order to compare every component's pattern and match.
const char* const COMPONENTS[] = {"protocol", "username", "password", "hostname",
                                  "port",     "pathname", "search",   "hash"};

// A dictionary argument as an init; members the dictionary does not have are
// ignored, as a browser ignores them.
UrlPatternInit init_of(const Json& object) {
  UrlPatternInit init;
  // Position i here must name the member for COMPONENTS[i]; reordering either array alone would
  // set one component from another's key.
  std::optional<std::string>* members[] = {&init.protocol, &init.username, &init.password,
                                           &init.hostname, &init.port,     &init.pathname,
                                           &init.search,   &init.hash};
  for (std::size_t i = 0; i < std::size(COMPONENTS); ++i) {
    // Only keys the object has are set, so an absent component stays std::nullopt rather than
    // becoming an empty string.
    if (object.contains(COMPONENTS[i])) *members[i] = object.at(COMPONENTS[i]).get<std::string>();
  }
  // A present baseURL is taken even when it is the empty string.
  if (object.contains("baseURL")) init.base_url = object.at("baseURL").get<std::string>();
  return init;
}

// The options are built from ignoreCase alone, false when the object lacks it; every other options
// member keeps its default.
UrlPatternOptions options_of(const Json& object) { return {object.value("ignoreCase", false)}; }

// The constructor call for the table's argument list. The lists that no
// overload takes (an init with a base URL, options before the base URL) are
// the ones the URLPattern constructor rejects with a TypeError, so they fail
// here too.
platform::Result<UrlPattern> construct(const Json& arguments) {
  const std::size_t count = arguments.size();
  auto is_string = [&](std::size_t i) { return i < count && arguments[i].is_string(); };
  auto is_object = [&](std::size_t i) { return i < count && arguments[i].is_object(); };
  // An empty argument list builds the pattern from an init with nothing set.
  if (count == 0) return UrlPattern::create(UrlPatternInit{});
  if (is_object(0) && count <= 2 && (count == 1 || is_object(1))) {
    return UrlPattern::create(init_of(arguments[0]),
                              count == 2 ? options_of(arguments[1]) : UrlPatternOptions{});
  }
  if (is_string(0) && count == 1) return UrlPattern::create(arguments[0].get<std::string>());
  if (is_string(0) && is_object(1) && count == 2) {
    return UrlPattern::create(arguments[0].get<std::string>(), std::nullopt,
                              options_of(arguments[1]));
  }
  // A pattern string, a base URL string, then at most one options object.
  if (is_string(0) && is_string(1) && count <= 3 && (count == 2 || is_object(2))) {
    return UrlPattern::create(arguments[0].get<std::string>(), arguments[1].get<std::string>(),
                              count == 3 ? options_of(arguments[2]) : UrlPatternOptions{});
  }
  // Also reached when the first argument is neither a string nor an object, or when a list has too
  // many arguments.
  return platform::Error{"no overload takes these arguments"};
}

// Any name other than the first seven falls through to hash, so callers pass only names from
// COMPONENTS.
const std::string& pattern_string(const UrlPattern& pattern, const std::string& component) {
  if (component == "protocol") return pattern.protocol();
  if (component == "username") return pattern.username();
  if (component == "password") return pattern.password();
  if (component == "hostname") return pattern.hostname();
  if (component == "port") return pattern.port();
  if (component == "pathname") return pattern.pathname();
  if (component == "search") return pattern.search();
  return pattern.hash();
}

// An entry without the key counts as listing nothing.
bool listed(const Json& entry, const char* key, const std::string& component) {
  if (!entry.contains(key)) return false;
  for (const Json& name : entry.at(key)) {
    if (name == component) return true;
  }
  return false;
}

// The pattern string the harness expects of a component: the table's, or
// else the constructor's own argument, a wildcard when an earlier component
// is given, the base URL's component, or a wildcard.
std::string expected_pattern(const Json& entry, const std::string& component) {
  // check_case passes an entry whose expected_obj has been defaulted to an empty object, so this
  // at() finds a value even when the table has none.
  const Json& expected = entry.at("expected_obj");
  if (expected.is_object() && expected.contains(component)) {
    return expected.at(component).get<std::string>();
  }
  const Json& arguments = entry.at("pattern");
  std::optional<std::string> base_text;
  // An empty baseURL in the init counts as no base; otherwise a string second argument is the base
  // URL.
  if (!arguments.empty() && arguments[0].is_object() && arguments[0].contains("baseURL") &&
      arguments[0].at("baseURL") != "") {
    base_text = arguments[0].at("baseURL").get<std::string>();
  } else if (arguments.size() > 1 && arguments[1].is_string()) {
    base_text = arguments[1].get<std::string>();
  }
  // For each component, the init members that, when present, make it default to "*" rather than to
  // the base URL's value; username and password have none and never take the base's value.
  static const std::map<std::string, std::vector<std::string>> earlier_components = {
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  // A listed component expects "" even when the init or the base would give something else; only
  // the table's own expected_obj is checked first.
  if (listed(entry, "exactly_empty_components", component)) return "";
  const bool object = !arguments.empty() && arguments[0].is_object();
  // An empty string in the init counts as not given, so the component falls through to the
  // wildcard or base rules.
  if (object && arguments[0].contains(component) && arguments[0].at(component) != "") {
    return arguments[0].at(component).get<std::string>();
  }
  if (object) {
    for (const std::string& earlier : earlier_components.at(component)) {
      if (arguments[0].contains(earlier)) return "*";
    }
  }
  if (base_text && component != "username" && component != "password") {
    platform::Result<Url> base = Url::parse(*base_text);
    // The expected text becomes a message, so the mismatch report names why there is no base
    // value.
    if (!base) return "(base URL does not parse)";
    if (component == "protocol") return base->scheme();
    if (component == "hostname") return base->hostname();
    if (component == "port") return base->port();
    if (component == "pathname") return base->pathname();
    // The query without its "?"; an absent query expects "".
    if (component == "search") return base->query().value_or("");
    return base->fragment().value_or("");
  }
  // No table value, init value, earlier component or base applies.
  return "*";
}

// exec() for the table's argument list; std::nullopt in called when no
// overload takes the list, which is where the browser's exec() throws.
std::optional<UrlPatternResult> run_exec(const UrlPattern& pattern, const Json& inputs,
                                         bool* called, bool* tested) {
  *called = true;
  // Both test() and exec() are run on the same arguments so check_case can require that they
  // agree.
  const std::size_t count = inputs.size();
  if (count == 0) {
    *tested = pattern.test(UrlPatternInit{});
    return pattern.exec(UrlPatternInit{});
  }
  // One object argument is an init; an object followed by anything else takes no overload here.
  if (count == 1 && inputs[0].is_object()) {
    *tested = pattern.test(init_of(inputs[0]));
    return pattern.exec(init_of(inputs[0]));
  }
  // A URL string, optionally followed by a base URL string; a non-string second argument takes no
  // overload.
  if (inputs[0].is_string() && (count == 1 || (count == 2 && inputs[1].is_string()))) {
    const std::string input = inputs[0].get<std::string>();
    std::optional<std::string> base;
    if (count == 2) base = inputs[1].get<std::string>();
    *tested = pattern.test(input, base);
    return pattern.exec(input, base);
  }
  *called = false;
  // called was set true above and is cleared here, the only path where exec() is not run.
  return std::nullopt;
}

// Unknown names fall through to hash, as in pattern_string.
const UrlPatternComponentResult& component_result(const UrlPatternResult& result,
                                                  const std::string& component) {
  if (component == "protocol") return result.protocol;
  if (component == "username") return result.username;
  if (component == "password") return result.password;
  if (component == "hostname") return result.hostname;
  if (component == "port") return result.port;
  if (component == "pathname") return result.pathname;
  if (component == "search") return result.search;
  return result.hash;
}

std::string describe(const std::map<std::string, std::optional<std::string>>& groups) {
  Json object = Json::object();
  // An unmatched group (std::nullopt) prints as JSON null; the map's key order keeps the text
  // stable between runs.
  for (const auto& [name, value] : groups) object[name] = value ? Json(*value) : Json();
  return object.dump();
}

// What is wrong with one case; empty when it passes.
std::string check_case(const Json& entry) {
  platform::Result<UrlPattern> pattern = construct(entry.at("pattern"));
  // An entry without expected_obj expects every pattern string to come from the defaulting rules
  // in expected_pattern.
  const Json expected_obj = entry.value("expected_obj", Json::object());
  // "error" means construction must fail; the case passes exactly when it does, and nothing else
  // is checked.
  if (expected_obj == "error") return pattern ? "constructed, but should not be" : "";
  if (!pattern) return "not constructed: " + pattern.error().message;

  // A copy carrying the defaulted expected_obj, because expected_pattern reads it with at().
  Json with_expected = entry;
  with_expected["expected_obj"] = expected_obj;
  std::string problems;
  // Mismatches accumulate rather than returning early, so one failure line lists every wrong
  // component.
  for (const std::string component : COMPONENTS) {
    const std::string expected = expected_pattern(with_expected, component);
    const std::string& actual = pattern_string(*pattern, component);
    if (actual != expected) {
      problems += component + " pattern is \"" + actual + "\", not \"" + expected + "\"; ";
    }
  }
  // Entries without inputs check only the pattern strings.
  if (!entry.contains("inputs")) return problems;

  // A missing expected_match becomes null, which is read below as "no match expected".
  const Json& expected_match = entry.value("expected_match", Json());
  bool called = false;
  bool tested = false;
  std::optional<UrlPatternResult> result = run_exec(*pattern, entry.at("inputs"), &called, &tested);
  // "error" means no exec() overload may take the inputs; pattern problems found above are still
  // reported.
  if (expected_match == "error")
    return problems + (called ? "exec() took inputs it should not" : "");
  if (!called) return problems + "no exec() overload takes the inputs";
  // test() must be true exactly when exec() returns a result.
  if (tested != result.has_value()) problems += "test() and exec() disagree; ";
  if (expected_match.is_null()) return problems + (result ? "matched, but should not; " : "");
  if (!result) return problems + "did not match; ";

  // The inputs, where they are strings; an init has no string form.
  const Json& expected_inputs =
      expected_match.contains("inputs") ? expected_match.at("inputs") : entry.at("inputs");
  std::vector<std::string> expected_strings;
  for (const Json& input : expected_inputs) {
    if (input.is_string()) expected_strings.push_back(input.get<std::string>());
  }
  if (expected_strings.size() != expected_inputs.size()) expected_strings.clear();
  if (result->inputs != expected_strings) problems += "inputs differ; ";

  for (const std::string component : COMPONENTS) {
    std::string expected_input;
    std::map<std::string, std::optional<std::string>> expected_groups;
    // A component the table gives supplies its expected input and groups; a null group value
    // expects an unmatched group.
    if (expected_match.contains(component)) {
      const Json& expected = expected_match.at(component);
      expected_input = expected.at("input").get<std::string>();
      for (const auto& [name, value] : expected.at("groups").items()) {
        expected_groups[name] =
            value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
      }
    } else if (!listed(entry, "exactly_empty_components", component)) {
      // A component not listed matched the empty string with its default wildcard.
      expected_groups["0"] = "";
    }
    const UrlPatternComponentResult& actual = component_result(*result, component);
    // A component fails when either its matched input or any group name or value differs.
    if (actual.input != expected_input || actual.groups != expected_groups) {
      problems += component + " matched \"" + actual.input + "\" " + describe(actual.groups) +
                  ", not \"" + expected_input + "\" " + describe(expected_groups) + "; ";
    }
  }
  return problems;
}

TEST(WptUrlPatternTestData, PassesAtLeastTheRecordedCount) {
  std::vector<Json> cases = url_test::load_url_pattern_cases();
  // A table loading with 300 cases or fewer fails here, so the pass count cannot be met by a short
  // load.
  ASSERT_GT(cases.size(), 300u);
  int passing = 0;
  for (const Json& entry : cases) {
    std::string problems = check_case(entry);
    // A failing case is printed but does not fail the test by itself; only the total is compared
    // with the recorded count.
    if (problems.empty()) {
      ++passing;
    } else {
      std::cout << "  FAIL pattern " << entry.at("pattern").dump() << " inputs "
                << entry.value("inputs", Json()).dump() << ": " << problems << "\n";
    }
  }
  // The totals line is printed whether or not the count is met, so a rise in passing cases shows
  // in the log before the recorded count is raised.
  std::cout << "urlpatterntestdata.json: " << passing << " of " << cases.size() << " cases pass\n";
  EXPECT_GE(passing, URL_PATTERN_TEST_DATA_PASSING);
}

}  // namespace
