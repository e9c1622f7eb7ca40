// The JavaScript that runs in the shell's pages: the page scripts, the
// built-in pages' script and the page API, all classic browser scripts.
// The recommended rules, but a caught error may go unused: the scripts name
// the error of each catch that deliberately ignores it, with a comment why.
const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
  { ignores: ["build*/", "bench/", "tests/"] },
  {
    files: ["scripts/**/*.js", "dist/**/*.js", "platform/components/page_api/**/*.js"],
    ...js.configs.recommended,
    languageOptions: {
      sourceType: "script",
      globals: globals.browser,
    },
    rules: {
      ...js.configs.recommended.rules,
      "no-unused-vars": ["error", { caughtErrors: "none" }],
    },
  },
  {
    files: ["eslint.config.js"],
    ...js.configs.recommended,
    languageOptions: {
      sourceType: "commonjs",
      globals: globals.node,
    },
  },
];
