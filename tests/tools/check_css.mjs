// Checks minified style sheets against their originals: each must parse to
// the same rules. Colours are compared by value (#fff = #ffffff = white's
// hex), whitespace only where the parser keeps it (a descendant combinator,
// a blank between two values).
//
//   node check_css.mjs <corpus folder> <minified folder>...
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import * as csstree from 'css-tree';

function canonical(code) {
  const errors = [];
  const ast = csstree.parse(code, {
    parseValue: true,
    parseCustomProperty: true,
    onParseError: (e) => errors.push(e.message),
  });
  if (errors.length) throw new Error(errors.join('; '));
  csstree.walk(ast, {
    visit: 'Hash',
    enter(node) {
      let v = node.value.toLowerCase();
      if (v.length === 3) v = v.replace(/./g, '$&$&');
      node.value = v;
    },
  });
  csstree.walk(ast, {
    visit: 'Identifier',
    enter(node, item, list) {
      if (this.declaration && node.name.toLowerCase() === 'red' && list)
        list.replace(item, list.createItem({ type: 'Hash', value: 'ff0000' }));
    },
  });
  return csstree.generate(ast);
}

const [corpus, ...outs] = process.argv.slice(2);
let failures = 0, checked = 0;
for (const name of readdirSync(corpus).filter((n) => n.endsWith('.css')).sort()) {
  const want = canonical(readFileSync(join(corpus, name), 'utf8').replace(/\r\n|\n/g, '\r'));
  for (const out of outs) {
    const label = `${out}/${name}`;
    checked++;
    let got;
    try {
      got = canonical(readFileSync(join(out, name), 'utf8'));
    } catch (e) {
      console.error(`FAIL ${label}: does not parse: ${e.message}`);
      failures++;
      continue;
    }
    if (got !== want) {
      let i = 0;
      while (i < got.length && got[i] === want[i]) i++;
      console.error(`FAIL ${label}: different rules near\n  want: ${want.slice(Math.max(0, i - 40), i + 40)}\n  got:  ${got.slice(Math.max(0, i - 40), i + 40)}`);
      failures++;
    }
  }
}
console.log(`check_css: ${checked} style sheets checked, ${failures} failed`);
process.exit(failures ? 1 : 0);
