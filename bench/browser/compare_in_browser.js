#!/usr/bin/env node
// Loads the pages of a web folder and of its optimized copy side by side in
// Chromium and tells where the copy behaves otherwise in the browser: the
// console messages it adds (a framework's hydration mismatches among
// them), its rendered height, its page after the scripts have run, its
// picture (which a re-encoded JPEG image changes too), what a press of its
// first button makes of it, and where a click on its first link leads.
//
//   NODE_PATH=DIR/node_modules node bench/browser/compare_in_browser.js \
//       [--max N] [--page PATH]... ORIGINAL COPY
//
// DIR is any folder with "npm i playwright-core" done in it; Chromium is
// /usr/bin/chromium (CHROMIUM names another). Each folder is served on
// 127.0.0.1 by "python3 -m http.server"; nothing is fetched from other hosts. The pages are the --page paths,
// else the folder's .html files (at most N, 25 unless told), index pages
// first. Exit 0 when every page agrees, 1 when one differs, 2 on bad use.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {spawn} = require('child_process');

function usage(why) {
  if (why) console.error(why);
  console.error('usage: compare_in_browser.js [--max N] [--page PATH]... ORIGINAL COPY');
  process.exit(2);
}

const args = process.argv.slice(2);
let max = 25;
const pages = [];
const folders = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--max') max = Number(args[++i]);
  else if (args[i] === '--page') pages.push(args[++i]);
  else folders.push(args[i]);
}
if (folders.length !== 2 || !(max > 0)) usage();
for (const f of folders) if (!fs.statSync(f, {throwIfNoEntry: false})?.isDirectory()) usage(f + ': no folder');

let chromium;
try {
  ({chromium} = require('playwright-core'));
} catch (e) {
  usage('playwright-core not found: npm i playwright-core and set NODE_PATH');
}

// A folder served on a port of its own.
function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                     '--directory', folder], {stdio: ['ignore', 'pipe', 'ignore']});
    let said = '';
    server.stdout.on('data', d => {
      said += d;
      const m = /port (\d+)/.exec(said);
      if (m) resolve({server, base: 'http://127.0.0.1:' + m[1] + '/'});
    });
    server.on('exit', () => reject(new Error('http.server ended: ' + said)));
  });
}

function htmlPages(root) {
  const found = [];
  (function walk(dir) {
    for (const e of fs.readdirSync(dir, {withFileTypes: true})) {
      if (e.name.startsWith('.') || e.name === 'node_modules') continue;
      const p = path.join(dir, e.name);
      if (e.isDirectory()) walk(p);
      else if (/\.html?$/i.test(e.name)) found.push(path.relative(root, p).split(path.sep).join('/'));
    }
  })(root);
  const depth = p => p.split('/').length;
  const isIndex = p => /(^|\/)index\.html?$/i.test(p);
  found.sort((a, b) => (isIndex(b) - isIndex(a)) || (depth(a) - depth(b)) || (a < b ? -1 : 1));
  return found.slice(0, max).map(p => p.replace(/(^|\/)index\.html?$/i, '$1'));
}

// What the page is once its scripts have run: its title, and the elements
// of its body with their attributes and text, white space collapsed,
// comments and code left out (the minifiers have tests of their own).
// What scripts put into the head comes in no fixed order.
function pageShape() {
  const out = [];
  const style = v => v.replace(/\s*([:;,])\s*/g, '$1').replace(/;$/, '').trim();
  (function walk(node, depth) {
    let text = '';  // the text between two elements, comments left out
    const putText = () => {
      const t = text.replace(/\s+/g, ' ').trim();
      if (t && !/^(SCRIPT|STYLE)$/.test(node.nodeName)) out.push(' '.repeat(depth) + '"' + t + '"');
      text = '';
    };
    for (const c of node.childNodes) {
      if (c.nodeType === Node.TEXT_NODE) {
        text += c.nodeValue;
      } else if (c.nodeType === Node.ELEMENT_NODE) {
        putText();
        const attrs = [...c.attributes].map(a => a.name + '=' +
            JSON.stringify(a.name === 'style' ? style(a.value) : a.value.replace(/\s+/g, ' ').trim()));
        out.push(' '.repeat(depth) + '<' + c.localName + (attrs.length ? ' ' + attrs.join(' ') : '') + '>');
        walk(c.localName === 'template' ? c.content : c, depth + 1);
        if (c.shadowRoot) walk(c.shadowRoot, depth + 1);
      }
    }
    putText();
  })(document.body, 0);
  return ['title: ' + document.title].concat(out);
}

// The first button a reader would press: visible, not a link.
function firstButton() {
  for (const b of document.querySelectorAll('button')) {
    const r = b.getBoundingClientRect();
    if (r.width < 2 || r.height < 2 || r.bottom < 0 || r.top > innerHeight) continue;
    return {x: r.left + r.width / 2, y: r.top + r.height / 2};
  }
  return null;
}

// The first link a reader would take: visible, to another page of the site.
function firstLink() {
  for (const a of document.querySelectorAll('a[href]')) {
    const u = new URL(a.href, location.href);
    if (u.origin !== location.origin || u.pathname === location.pathname) continue;
    const r = a.getBoundingClientRect();
    if (r.width < 2 || r.height < 2 || r.bottom < 0 || r.top > innerHeight) continue;
    const s = getComputedStyle(a);
    if (s.visibility === 'hidden' || s.pointerEvents === 'none') continue;
    return {x: r.left + r.width / 2, y: r.top + r.height / 2, href: u.pathname};
  }
  return null;
}

async function settle(page) {
  await page.waitForLoadState('networkidle', {timeout: 15000}).catch(() => {});
  await page.waitForTimeout(600);
}

async function visit(context, base, rel, link) {
  const page = await context.newPage();
  const said = [];
  let when = '';  // what the console says after the click is told so
  page.on('console', m => {
    // Other hosts are not asked (see the route below): what fails there is
    // no difference between the two.
    const from = m.location().url;
    if (/^Failed to load/.test(m.text()) && from && new URL(from).hostname !== '127.0.0.1') return;
    if (['error', 'warning'].includes(m.type()) || /hydrat|mismatch/i.test(m.text()))
      said.push(when + m.type() + ': ' + m.text().split('\n')[0].slice(0, 160) +
                (/^Failed to load/.test(m.text()) ? ' ' + new URL(m.location().url).pathname : ''));
  });
  page.on('pageerror', e => said.push(when + 'pageerror: ' + String(e.message).split('\n')[0].slice(0, 160)));
  const r = {said};
  try {
    const reply = await page.goto(base + rel, {waitUntil: 'load', timeout: 30000});
    r.status = reply ? reply.status() : 0;
    await settle(page);
    r.height = await page.evaluate(() => document.documentElement.scrollHeight);
    r.shape = await page.evaluate(pageShape);
    r.picture = await page.screenshot({fullPage: true});
    // A press of the first button: what the scripts that took the page
    // over make of it.
    r.button = await page.evaluate(firstButton);
    if (r.button) {
      await page.mouse.click(r.button.x, r.button.y);
      await page.waitForTimeout(400);
      r.pressed = await page.evaluate(pageShape);
    }
    r.link = await page.evaluate(firstLink);
    const at = link || r.link;
    if (at) {
      r.saidBefore = said.length;
      when = 'after the click: ';
      await page.mouse.click(at.x, at.y);
      await page.waitForURL(u => u.pathname !== new URL(base + rel).pathname, {timeout: 5000}).catch(() => {});
      await settle(page);
      r.after = {
        path: new URL(page.url()).pathname,
        title: await page.title(),
        height: await page.evaluate(() => document.documentElement.scrollHeight),
      };
    }
  } catch (e) {
    r.failed = String(e.message).split('\n')[0];
  }
  await page.close();
  return r;
}

function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) ++i;
  if (i === a.length && i === b.length) return null;
  return {at: i, original: a[i] ?? '(end)', copy: b[i] ?? '(end)'};
}

(async () => {
  const [left, right] = await Promise.all(folders.map(serve));
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'compare-in-browser-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: flags,
    viewport: {width: 1280, height: 800},
  });
  // Only the two folders are served: nothing is fetched from elsewhere.
  await context.route('**/*', route => {
    const u = new URL(route.request().url());
    return /^(http|ws)s?:$/.test(u.protocol) && u.hostname !== '127.0.0.1' ? route.abort()
                                                                         : route.continue();
  });
  let differ = 0;
  try {
    for (const rel of pages.length ? pages : htmlPages(folders[0])) {
      const o = await visit(context, left.base, rel, null);
      const c = await visit(context, right.base, rel, o.link);
      const notes = [];
      if (o.failed || c.failed) notes.push('failed: ' + (o.failed || '-') + ' | ' + (c.failed || '-'));
      if (o.status !== c.status) notes.push('status ' + o.status + ' -> ' + c.status);
      // Each message once, with how often it came.
      const counted = list => {
        const n = new Map();
        for (const m of list) n.set(m, (n.get(m) || 0) + 1);
        return n;
      };
      const before = counted(o.said);
      const added = [...counted(c.said)].filter(([m, k]) => k > (before.get(m) || 0))
                        .map(([m, k]) => (k > 1 ? k + 'x ' : '') + m);
      if (added.length) notes.push('console adds:\n      ' + added.join('\n      '));
      if (o.height !== c.height) notes.push('height ' + o.height + ' -> ' + c.height);
      const d = o.shape && c.shape && firstDifference(o.shape, c.shape);
      if (d) notes.push('page differs at line ' + d.at + ':\n      ' + d.original + '\n   -> ' + d.copy);
      if (o.picture && c.picture && !o.picture.equals(c.picture)) notes.push('picture differs');
      const p = o.pressed && c.pressed && firstDifference(o.pressed, c.pressed);
      if (p) notes.push('after a press of the first button the page differs at line ' + p.at + ':\n      ' +
                        p.original + '\n   -> ' + p.copy);
      const oa = o.after, ca = c.after;
      if (oa && (!ca || oa.path !== ca.path || oa.title !== ca.title || oa.height !== ca.height))
        notes.push('link leads to ' + oa.path + ' "' + oa.title + '" ' + oa.height + ' -> ' +
                   (ca ? ca.path + ' "' + ca.title + '" ' + ca.height : 'nothing'));
      const summary = 'height ' + o.height + ', console ' + (o.saidBefore ?? o.said.length) +
                      (oa ? ', link ' + oa.path : ', no link');
      if (notes.length) {
        ++differ;
        console.log('DIFFERS /' + rel + ' (' + summary + ')');
        for (const n of notes) console.log('   ' + n);
      } else {
        console.log('same    /' + rel + ' (' + summary + ')');
      }
    }
  } finally {
    await context.close();
    left.server.kill();
    right.server.kill();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  process.exit(differ ? 1 : 0);
})().catch(e => {
  console.error(e);
  process.exit(2);
});
