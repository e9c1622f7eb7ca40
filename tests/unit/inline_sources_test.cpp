#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inline_sources.hpp"

namespace {

using asset_table::inline_sources;
using asset_table::InlineSource;
using platform::CspHashKind;

InlineSource script(std::string text) { return {CspHashKind::script, std::move(text)}; }
InlineSource style(std::string text) { return {CspHashKind::style, std::move(text)}; }

TEST(InlineSources, FindsTheCodeThatABrowserWouldHash) {
  struct Case {
    std::string html;
    std::vector<InlineSource> expected;
  };
  const Case cases[] = {
      {"<p>none</p>", {}},
      {"<script>a()</script>", {script("a()")}},
      {"<style>p{}</style><script>b()</script>", {style("p{}"), script("b()")}},
      // External scripts have no inline code; an external style sheet is no element.
      {"<script src=\"x.js\"></script><link rel=stylesheet href=s.css>", {}},
      {"<script type=module SRC='x.js'>ignored()</script>", {}},
      {"<script data-src=x>c()</script>", {script("c()")}},
      // Tag names and end tags in any case; attributes may hold ">".
      {"<SCRIPT>d()</Script >", {script("d()")}},
      {"<script title=\"a > b\" defer>e()</script>", {script("e()")}},
      {"<script>f()</script\t>", {script("f()")}},
      // The element ends at the first matching end tag, not at another one.
      {"<script>g('</p>', '</scripts>')</script>", {script("g('</p>', '</scripts>')")}},
      {"<style>a::after{content:'</div>'}</style>", {style("a::after{content:'</div>'}")}},
      // Line breaks as the browser's input stream gives them.
      {"<script>\r\nh();\rI();\n</script>", {script("\nh();\nI();\n")}},
      // Whitespace inside counts.
      {"<style>\n  p { }\n</style>", {style("\n  p { }\n")}},
      {"<script></script>", {script("")}},
      // Markup that is no markup.
      {"<!-- <script>no()</script> --><script>j()</script>", {script("j()")}},
      {"<!--><script>k()</script>", {script("k()")}},
      {"<textarea><script>no()</script></textarea><script>l()</script>", {script("l()")}},
      {"<title><style>no{}</style></title>", {}},
      {"<noscript><style>no{}</style></noscript>", {}},
      {"<!doctype html><?xml x?><script>m()</script>", {script("m()")}},
      {"<plaintext><script>no()</script>", {}},
      {"a < b <3 <script>n()</script>", {script("n()")}},
      // Unclosed: the code runs to the end of the document.
      {"<script>o()", {script("o()")}},
      // Repeats hash the same.
      {"<script>p()</script><script>p()</script>", {script("p()")}},
      {"<style>q</style><script>q</script>", {style("q"), script("q")}},
      {"<scripts>no()</scripts><stylesheet>", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(inline_sources(c.html), c.expected) << c.html;
}

}  // namespace
