// Compares two HTML pages as a browser sees them: the same elements with
// the same attributes in the same order, and the same rendered text.
// Usage: node compare.js original.html optimized.html [--minified|--qualified]
//        node compare.js --list pairs.txt
// With --list each line of pairs.txt names one pair and its flag, separated
// by tabs ("original<TAB>optimized<TAB>flag", the flag may be empty); for
// each pair, in order, a line "### <line number> <status>" is printed, then
// that pair's report. The exit status is then 0 when every pair was
// compared, whatever they found, and 2 on bad use.
// With --minified the code of scripts and styles may differ (the minifiers
// have their own tests); the rest must agree. With --qualified a URL
// attribute that names only a scheme and a host is expected to end in "/".
// Exit 0 when they agree, 1 with a report when they differ, 2 on bad use.
'use strict';
const fs = require('fs');
const parse5 = require('parse5');

// What the optimizer is meant to remove or rewrite, applied to the
// original before it is compared.
function expectedChanges(src, name) {
  if (/\.tpl/i.test(name)) {
    // Template comments and the blank inside template braces.
    src = src.replace(/\{\*[\s\S]*?\*\}/g, '').replace(/\{ /g, '{').replace(/ \}/g, '}');
  }
  return src
    // Wrappers an editor writes around its scripts.
    .replace(/<\/?(csscriptdict|csactiondict|csactions)\b[^>]*>/gi, '')
    .replace(/&endash;/gi, '&#8211;')
    .replace(/&emdash;/gi, '&#8212;');
}

const EDITOR_ATTRIBUTES = new Set([
  'gridx', 'gridy', 'naturalsizeflag', 'showgridx', 'showgridy', 'usegridx', 'usegridy',
  'nosave', 'cntrlrow', 'x-claris-useimagewidth', 'x-claris-useimageheight',
]);
const BLOCK = new Set([
  'html', 'body', 'address', 'article', 'aside', 'blockquote', 'center', 'dd', 'details',
  'dialog', 'dir', 'div', 'dl', 'dt', 'fieldset', 'figcaption', 'figure', 'footer', 'form',
  'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'header', 'hgroup', 'hr', 'legend', 'li', 'main', 'menu',
  'nav', 'ol', 'p', 'pre', 'section', 'summary', 'table', 'caption', 'colgroup', 'col',
  'thead', 'tbody', 'tfoot', 'tr', 'td', 'th', 'ul', 'frameset', 'frame', 'noframes',
  'option', 'optgroup', 'listing', 'xmp',
]);
const HIDDEN = new Set(['head', 'script', 'style', 'meta', 'link', 'base', 'param', 'template']);
const RAW_TEXT = new Set(['pre', 'textarea', 'listing', 'xmp', 'plaintext']);
const REPLACED = new Set(['img', 'input', 'button', 'select', 'textarea', 'iframe', 'object',
                          'embed', 'applet', 'wbr']);

const URL_ATTRIBUTES = new Set([
  'href', 'src', 'action', 'formaction', 'background', 'cite', 'codebase', 'data', 'longdesc',
  'usemap', 'poster', 'manifest', 'profile', 'lowsrc', 'dynsrc', 'icon',
]);

// The flag of the pair being compared.
let minified = false;
let qualified = false;

function attributes(el, isOriginal) {
  return el.attrs
    .filter(a => !EDITOR_ATTRIBUTES.has(a.name) && !(el.tagName === 'table' && a.name === 'cool'))
    .map(a => {
      let v = a.value;
      if (a.name === 'style') v = v.replace(/([:;]) +/g, '$1');
      if (qualified && isOriginal && URL_ATTRIBUTES.has(a.name) && /^[a-z]+:\/\/[a-z0-9.-]+$/i.test(v))
        v += '/';
      return a.name + '=' + JSON.stringify(v);
    })
    .join(' ');
}

// Flattens a document into its element list and its rendered text, with
// white space collapsed the way a browser lays out normal text.
function flatten(doc, isOriginal) {
  const elements = [];
  const hidden = [];
  const items = [];
  function walk(node, raw, isHidden) {
    for (const child of node.childNodes || []) {
      if (child.nodeName === '#text') {
        if (isHidden) {
          // Code stays byte for byte; other unseen text by its words.
          // (white space in a style sheet is one blank wherever it stands)
          if (node.tagName === 'script') hidden.push(minified ? 'script' : child.value);
          else if (node.tagName === 'style') hidden.push(minified ? 'style' : child.value.replace(/\s+/g, ' '));
          else if (child.value.trim()) hidden.push(child.value.replace(/\s+/g, ' ').trim());
        }
        else items.push(raw ? {raw: child.value} : {text: child.value});
      } else if (child.nodeName === '#comment' || child.nodeName === '#documentType') {
        // comments go; the doctype is compared as text of its own below
      } else {
        const name = child.tagName;
        const attrs = attributes(child, isOriginal);
        if (!isEmptyPair(child)) elements.push(name + (attrs ? ' ' + attrs : ''));
        const block = BLOCK.has(name);
        const hide = isHidden || HIDDEN.has(name);
        if (name === 'title') {
          hidden.push('title:' + textOf(child).replace(/\s+/g, ' ').trim());
          continue;
        }
        if (block && !hide) items.push({brk: true});
        if (REPLACED.has(name) && !hide) items.push({token: '{' + name + '}'});
        if (name === 'br' && !hide) items.push({brk: true}, {token: '{br}'}, {brk: true});
        const content = child.content || child;  // template
        walk(content, raw || RAW_TEXT.has(name), hide);
        if (block && !hide) items.push({brk: true});
      }
    }
  }
  walk(doc, false, false);
  // Lay out: runs of white space are one blank; blanks at a break vanish.
  let out = '';
  let pendingSpace = false;
  let atBreak = true;
  for (const it of items) {
    if (it.brk) {
      if (!atBreak) out += '\n';
      pendingSpace = false;
      atBreak = true;
    } else if (it.raw !== undefined) {
      if (pendingSpace && !atBreak) out += ' ';
      pendingSpace = false;
      out += '[' + it.raw + ']';
      atBreak = false;
    } else {
      const s = it.token !== undefined ? it.token : it.text;
      for (const part of s.split(/([ \t\n\r\f]+)/)) {
        if (part === '') continue;
        if (/^[ \t\n\r\f]+$/.test(part) && it.token === undefined) {
          pendingSpace = true;
          continue;
        }
        if (pendingSpace && !atBreak) out += ' ';
        pendingSpace = false;
        out += part;
        atBreak = false;
      }
    }
  }
  return {elements, text: out, hidden};
}

// Empty bold and paragraph pairs (also one holding only such pairs) are
// removed on purpose.
function isEmptyPair(node) {
  return (node.tagName === 'p' || node.tagName === 'b') && !node.attrs.length &&
         node.childNodes.every(c => c.nodeName === '#comment' || isEmptyPair(c) ||
                                    (c.nodeName === '#text' && !c.value.trim()));
}

function textOf(node) {
  if (node.nodeName === '#text') return node.value;
  return (node.childNodes || []).map(textOf).join('');
}

function firstDifference(a, b) {
  const n = Math.min(a.length, b.length);
  for (let i = 0; i < n; i++) if (a[i] !== b[i]) return i;
  return a.length === b.length ? -1 : n;
}

// Compares one pair; returns its report lines (none when they agree).
function comparePair(originalPath, optimizedPath, flag) {
  minified = flag === '--minified';
  qualified = flag === '--qualified';
  const original = expectedChanges(fs.readFileSync(originalPath, 'latin1'), originalPath);
  const optimized = fs.readFileSync(optimizedPath, 'latin1');
  const a = flatten(parse5.parse(original), true);
  const b = flatten(parse5.parse(optimized), false);
  const problems = [];
  const e = firstDifference(a.elements, b.elements);
  if (e >= 0)
    problems.push('element ' + e + ': ' + JSON.stringify(a.elements[e]) + ' became ' +
                  JSON.stringify(b.elements[e]));
  if (a.text !== b.text) {
    const i = firstDifference(a.text, b.text);
    problems.push('text at ' + i + ': ' + JSON.stringify(a.text.slice(Math.max(0, i - 40), i + 40)) +
                  ' became ' + JSON.stringify(b.text.slice(Math.max(0, i - 40), i + 40)));
  }
  const h = firstDifference(a.hidden, b.hidden);
  if (h >= 0)
    problems.push('script, style or title ' + h + ': ' + JSON.stringify(a.hidden[h]) +
                  ' became ' + JSON.stringify(b.hidden[h]));
  return problems;
}

const FLAGS = new Set(['', '--minified', '--qualified']);

// One node start for many pairs; a pair that cannot be read or parsed is
// reported as failed (status 2) and the others are still compared.
function compareList(listPath) {
  const lines = fs.readFileSync(listPath, 'utf8').split('\n').filter(l => l !== '');
  lines.forEach((line, n) => {
    const [originalPath, optimizedPath, flag = '', extra] = line.split('\t');
    let status, report;
    if (!optimizedPath || extra !== undefined || !FLAGS.has(flag)) {
      status = 2;
      report = ['bad line: ' + JSON.stringify(line)];
    } else {
      try {
        report = comparePair(originalPath, optimizedPath, flag);
        status = report.length ? 1 : 0;
      } catch (err) {
        status = 2;
        report = ['cannot compare: ' + JSON.stringify(String(err && err.message || err))];
      }
    }
    console.log('### ' + (n + 1) + ' ' + status);
    for (const r of report) console.log(r);
  });
}

function main() {
  const args = process.argv.slice(2);
  if (args.length === 2 && args[0] === '--list') {
    compareList(args[1]);
    return;
  }
  if (args.length < 2 || args.length > 3 || !FLAGS.has(args[2] || '')) {
    console.error('usage: node compare.js original.html optimized.html [--minified|--qualified]\n' +
                  '       node compare.js --list pairs.txt');
    process.exit(2);
  }
  const problems = comparePair(args[0], args[1], args[2] || '');
  if (problems.length) {
    console.log(problems.join('\n'));
    process.exit(1);
  }
}

main();
