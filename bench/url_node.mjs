// Node's URL on the inputs of bench/url_bench.cpp, for comparison:
//   node bench/url_node.mjs
// Prints nanoseconds per input for the same four loops.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const table = JSON.parse(fs.readFileSync(path.join(here, '../tests/url/data/urltestdata.json')));
const cases = table.filter((c) => typeof c === 'object');
const absolute = cases.filter((c) => c.base === null).map((c) => c.input);
const valid = cases.filter((c) => !c.failure);

function parse(c) {
  try {
    return c.base === null ? new URL(c.input) : new URL(c.input, c.base);
  } catch {
    return null;
  }
}

let sink = 0;
const loops = {
  ParseWptInputs: [cases.length, () => { for (const c of cases) if (parse(c)) sink++; }],
  ParseAndSerializeWptInputs: [cases.length, () => {
    for (const c of cases) { const u = parse(c); if (u) sink += u.href.length; }
  }],
  ParseAbsoluteWptInputs: [absolute.length, () => {
    for (const input of absolute) { try { new URL(input); sink++; } catch { /* failure */ } }
  }],
  ParseValidWptInputs: [valid.length, () => { for (const c of valid) if (parse(c)) sink++; }],
};

for (const [name, [count, body]] of Object.entries(loops)) {
  for (let i = 0; i < 200; i++) body();  // warm-up
  const rounds = 2000;
  const start = process.hrtime.bigint();
  for (let i = 0; i < rounds; i++) body();
  const ns = Number(process.hrtime.bigint() - start) / (rounds * count);
  console.log(`${name}: ${ns.toFixed(1)} ns per input (${count} inputs, Node ${process.version})`);
}
if (sink < 0) console.log(sink);
