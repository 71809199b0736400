// Checks minified scripts against their originals: each must parse, to the
// same syntax tree (positions aside), and scripts that define __result must
// compute the same value.
//
//   node check_js.mjs <corpus folder> <minified folder>...
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import vm from 'node:vm';
import * as acorn from 'acorn';

function parse(code) {
  const base = { ecmaVersion: 'latest', allowHashBang: true, allowReturnOutsideFunction: true };
  try {
    return acorn.parse(code, { ...base, sourceType: 'script' });
  } catch (first) {
    try {
      return acorn.parse(code, { ...base, sourceType: 'module' });
    } catch {
      throw first;
    }
  }
}

const shape = (ast) =>
  JSON.stringify(ast, (k, v) => {
    if (k === 'start' || k === 'end' || k === 'loc' || k === 'range') return undefined;
    if (typeof v === 'bigint') return `${v}n`;
    if (v instanceof RegExp) return String(v);
    return v;
  });

function evaluate(code) {
  const context = vm.createContext({});
  vm.runInContext(code, context, { timeout: 5000 });
  return JSON.stringify(context.__result);
}

const [corpus, ...outs] = process.argv.slice(2);
let failures = 0, checked = 0;
for (const name of readdirSync(corpus).filter((n) => n.endsWith('.js')).sort()) {
  // The page optimizer works on CR line ends; so does the driver.
  const original = readFileSync(join(corpus, name), 'utf8').replace(/\r\n|\n/g, '\r');
  const want = shape(parse(original));
  const wantValue = original.includes('__result') ? evaluate(original) : null;
  for (const out of outs) {
    const label = `${out}/${name}`;
    const minified = readFileSync(join(out, name), 'utf8');
    checked++;
    let ast;
    try {
      ast = parse(minified);
    } catch (e) {
      console.error(`FAIL ${label}: does not parse: ${e.message}`);
      failures++;
      continue;
    }
    const got = shape(ast);
    if (got !== want) {
      let i = 0;
      while (i < got.length && got[i] === want[i]) i++;
      console.error(`FAIL ${label}: parses to a different program near\n  want: ${want.slice(Math.max(0, i - 60), i + 60)}\n  got:  ${got.slice(Math.max(0, i - 60), i + 60)}`);
      failures++;
      continue;
    }
    if (wantValue !== null && evaluate(minified) !== wantValue) {
      console.error(`FAIL ${label}: computes a different __result`);
      failures++;
    }
  }
}
console.log(`check_js: ${checked} scripts checked, ${failures} failed`);
process.exit(failures ? 1 : 0);
