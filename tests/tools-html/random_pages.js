// Writes COUNT random but well-formed pages (paragraphs, lists, tables,
// definition lists, forms, pre blocks, scripts, inline elements, comments,
// odd attribute values, links of every spelling and every kind of white
// space, form feeds included) into FOLDER as
// page-N.html, the same pages for the same SEED.
// Usage: node random_pages.js SEED COUNT FOLDER
'use strict';
const fs = require('fs');
const path = require('path');

function rng(seed) {  // mulberry32
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6D2B79F5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function page(random) {
  const pick = a => a[Math.floor(random() * a.length)];
  const int = (lo, hi) => lo + Math.floor(random() * (hi - lo + 1));
  const times = (n, f) => Array.from({length: n}, f).join('');
  const W = ['alpha', 'beta', 'x', 'a < b', '3 > 2', '&amp;', '&nbsp;', 'a@b.de',
             'mail_me@site.org', '{x}', 'C++', "it's", '&endash;', 'one\ftwo',
             'url = "https://example.com"', '&lt;img src=&quot;logo.png&quot;&gt;'];
  const WS = [' ', '  ', '\n', '\n\n', '\t', ' \n ', '\n\t', '\t\t', '\n  \n', '', '\f'];
  const ws = () => pick(WS);
  const VALUES = ['x', 'a b', '#top', 'index.html', '10', '50%', '', 'a=b', "it's",
                  'color: red; margin: 0', 'a>b', '/p/x.gif', 'javascript:f()', 'x\ty', 'Q'];
  const attr = names => {
    const n = pick(names), v = pick(VALUES);
    let q = pick(['"', "'", '']);
    if (q === '' && (v === '' || /[ \t'"=<>`]/.test(v))) q = '"';
    if (q === "'" && v.includes("'")) q = '"';
    return ' ' + n + '=' + q + v + q;
  };
  const attrs = (names, k = 2) => times(int(0, k), () => attr(names));
  const inline = d => {
    const r = random();
    if (r < 0.4 || d > 2) return pick(W) + ws();
    if (r < 0.5) return pick(['<!-- c -->', '<!--[if IE]>ie<![endif]-->', '<!-- Copyright -->']) + ws();
    if (r < 0.6)
      return '<img src="a.gif"' + attrs(['width', 'height', 'border', 'alt', 'hspace']) +
             pick(['>', ' >']) + ws();
    if (r < 0.65) return '<input' + attrs(['type', 'name', 'value']) + '>' + ws();
    if (r < 0.7) return '<br>' + ws();
    if (r < 0.73)
      return '<span>a</span>' + pick(['', ' ']) + '<script>x()</script>' + '<span>b</span>' + ws();
    const t = pick(['b', 'i', 'a', 'span', 'em', 'font', 'code', 'nobr']);
    let a = attrs(t === 'a' ? ['href', 'title', 'class', 'style', 'id'] : ['title', 'class', 'style']);
    if (t === 'a')
      a = ' href="' + pick(['index.html', 'a b.html', '#x', 'x.html?a=1', '', 'web&#45;&#45;browse.html',
                             'http://example.com', 'x.html?a=1&amp;b=2']) + '"' + a;
    return '<' + t + a + '>' + times(int(0, 3), () => inline(d + 1)) + '</' + t + '>' + ws();
  };
  const inl = (n = 3) => times(int(0, n), () => inline(0));
  const block = d => {
    const r = random();
    if (r < 0.3 || d > 2) return '<p' + attrs(['class', 'align']) + '>' + ws() + inl() + '</p>' + ws();
    if (r < 0.4)
      return '<div' + pick(['', ' style="color: red; margin: 0"']) + '>' + ws() +
             times(int(0, 2), () => block(d + 1)) + inl() + '</div>' + ws();
    if (r < 0.5) return '<ul>' + ws() + times(int(1, 3), () => '<li>' + inl() + '</li>' + ws()) + '</ul>' + ws();
    if (r < 0.6) {
      let rows = times(int(1, 3), () => '<tr>' + ws() +
          times(int(1, 3), () => '<td' + attrs(['width', 'align', 'gridx']) + '>' + inl() + '</td>' + ws()) +
          '</tr>' + ws());
      if (random() < 0.5) rows = '<thead><tr><th>h</th></tr></thead>' + ws() + '<tbody>' + rows + '</tbody>' + ws();
      return '<table' + attrs(['border', 'width', 'cellpadding']) + '>' + ws() + rows + '</table>' + ws();
    }
    if (r < 0.7)
      return '<dl>' + ws() + times(int(1, 2), () => '<dt>' + inl(1) + '</dt>' + ws() + '<dd>' + inl() +
                                             '</dd>' + ws()) + '</dl>' + ws();
    if (r < 0.75)
      return '<pre>' + pick(['  a  b\n\n c', 'x\ty', ' <b>k</b>  l ', 'x\t#\tcomment //\tnote',
                              'url = "https://example.com"']) + '</pre>' + ws();
    if (r < 0.8)
      return '<form action="x"><textarea>' + pick(['  a  b\n\n\n c', 'x\ty']) + '</textarea>' + ws() +
             inl() + '</form>' + ws();
    if (r < 0.85)
      return pick(['<script>var s = "  a  ";\n\nf();</script>',
                   '<script>var s = "\v\f//\t#\t", u = "http://example.com";</script>']) + ws();
    if (r < 0.9) return '<h1>' + inl() + '</h1>' + ws() + '<hr>' + ws();
    return inl() + ws();
  };
  return '<html>' + ws() + '<head>' + ws() + '<title>t  x</title>' + ws() +
         '<meta name="a" content="b">' + ws() + '</head>' + ws() + '<body>' + ws() +
         times(12, () => block(0)) + '</body>' + ws() + '</html>\n';
}

function main() {
  if (process.argv.length !== 5) {
    console.error('usage: node random_pages.js SEED COUNT FOLDER');
    process.exit(2);
  }
  const random = rng(Number(process.argv[2]));
  const count = Number(process.argv[3]);
  fs.mkdirSync(process.argv[4], {recursive: true});
  for (let i = 0; i < count; i++)
    fs.writeFileSync(path.join(process.argv[4], 'page-' + i + '.html'), page(random), 'latin1');
}

main();
