// Lays out BALANZO's page folder for any static host, and the single-file
// page that opens from file://.
//
//   node build_page.mjs --web DIR --program DIR --xterm DIR --licence FILE
//                       --page DIR --single FILE
//
// --web      the page's sources (web/ of the repository)
// --program  the folder holding balanzo.js and balanzo.wasm
// --xterm    the terminal widget's package (node_modules/@xterm/xterm)
// --licence  the program's own licence (LICENSE of the repository)
// --page     the page folder to make (emptied first)
// --single   the single-file page to make
//
// The page folder: index.html with the page's script and style, the widget
// (its script made by widget_script.mjs, xterm.css), the font and the
// program's first screens (first_screen.mjs) in it, so that one round trip
// brings all the first screen needs (the scripts as text that is then run);
// beside it the program's JavaScript (balanzo.js) and code (balanzo.wasm),
// fetched once the page's own bytes are nearly in and compiled while they
// come, the manifest and its icons, the service worker with the list of every file,
// each with its SHA-256, and a version taken from their contents, and the
// licences of what is bundled. The single file has the program's script and
// code (as base64) inlined too, but not the manifest, the icons and
// the service worker, which a page opened from a file cannot use.
import { createHash } from 'node:crypto';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, extname, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { firstScreen } from './first_screen.mjs';
import { widgetScript } from './widget_script.mjs';

function parseArguments(argv) {
  const wanted = ['web', 'program', 'xterm', 'licence', 'page', 'single'];
  const options = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i].replace(/^--/, '');
    if (!wanted.includes(name) || i + 1 >= argv.length) throw new Error(`unknown or incomplete option ${argv[i]}`);
    options[name] = argv[i + 1];
  }
  for (const name of wanted) {
    if (!options[name]) throw new Error(`--${name} is missing`);
  }
  return options;
}

// The arguments the page starts the program with before any scales are
// connected: the program's first screen for each, taken from its own
// output (first_screen.mjs).
const FIRST_SCREEN_ARGUMENTS = [[], ['--tools']];

async function build(options) {
  const sources = {
    'index.html': join(options.web, 'index.html'),
    'app.js': join(options.web, 'app.js'),
    'scales.js': join(options.web, 'scales.js'),
    'screen_words.js': join(options.web, 'screen_words.js'),
    'style.css': join(options.web, 'style.css'),
    'manifest.webmanifest': join(options.web, 'manifest.webmanifest'),
    'icon.svg': join(options.web, 'icon.svg'),
    'icon-192.png': join(options.web, 'icon-192.png'),
    'icon-512.png': join(options.web, 'icon-512.png'),
    'balanzo-mono.woff2': join(options.web, 'fonts', 'balanzo-mono.woff2'),
    'xterm.css': join(options.xterm, 'css', 'xterm.css'),
    'balanzo.js': join(options.program, 'balanzo.js'),
    'balanzo.wasm': join(options.program, 'balanzo.wasm'),
    'LICENSE.txt': options.licence,
    'LICENSE-xterm.txt': join(options.xterm, 'LICENSE'),
    'LICENSE-DejaVu.txt': join(options.web, 'fonts', 'LICENSE-DejaVu.txt'),
  };
  // The program's JavaScript carries emscripten's runtime: its licence
  // goes along, from Debian's emscripten.
  const emscriptenLicence = ['/usr/share/emscripten/LICENSE', '/usr/share/doc/emscripten/copyright']
    .find((path) => existsSync(path));
  if (emscriptenLicence) sources['LICENSE-emscripten.txt'] = emscriptenLicence;

  rmSync(options.page, { recursive: true, force: true });
  mkdirSync(options.page, { recursive: true });
  const contents = {};
  for (const [name, source] of Object.entries(sources)) contents[name] = readFileSync(source);
  contents['xterm.js'] = Buffer.from(widgetScript(options.xterm));
  const firstScreens = {};
  for (const args of FIRST_SCREEN_ARGUMENTS) firstScreens[args.join(' ')] = await firstScreen(options.program, args);
  contents.firstScreens = firstScreens;
  // The page itself with its scripts, styles and font inlined: one round
  // trip brings all of it but the program's script and code, which come
  // after it.
  const page = { ...contents, 'index.html': Buffer.from(inlined(contents, { single: false })) };
  for (const name of INLINED) delete page[name];
  delete page.firstScreens;
  for (const [name, bytes] of Object.entries(page)) writeFileSync(join(options.page, name), bytes);

  // The service worker: every file the page loads or offers, each with the
  // SHA-256 of its bytes, the page itself under its folder's name (the
  // worker answers index.html from it); and a version taken from them all.
  // The manifest's icons too, which the browser asks for at moments of its
  // own, offline as well; not icon.svg, which is inlined in the page (one
  // request less; its file stays in the folder for whoever links it).
  const cached = Object.keys(page).filter((name) => !name.startsWith('LICENSE') && name !== 'icon.svg');
  const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
  const hash = createHash('sha256');
  for (const name of Object.keys(page).sort()) hash.update(name).update('\0').update(page[name]);
  const files = cached.map((name) => `${JSON.stringify(name === 'index.html' ? './' : name)}: ${JSON.stringify(sha256(page[name]))}`);
  const worker = readFileSync(join(options.web, 'sw.js'), 'utf8')
    .replace('@BALANZO_CACHE_VERSION@', hash.digest('hex').slice(0, 16))
    .replace('@BALANZO_CACHE_FILES@', `\n  ${files.join(',\n  ')}\n`);
  writeFileSync(join(options.page, 'sw.js'), worker);
  precompress(options.page, [...Object.keys(page), 'sw.js']);

  const single = inlined(contents, { single: true });
  delete contents.firstScreens;
  mkdirSync(dirname(options.single), { recursive: true });
  writeFileSync(options.single, single);
  for (const name of Object.keys(contents).filter((name) => name.startsWith('LICENSE'))) {
    writeFileSync(join(dirname(options.single), name), contents[name]);
  }
}

// Beside each file that compresses, the same bytes compressed as a host
// sends them, for a host that serves such files as they are (nginx's
// gzip_static and, with its brotli module, brotli_static; Caddy's
// precompressed): NAME.br (Brotli, its best) and NAME.gz (gzip -9), made
// once here rather than at each request. The font and the icons are
// compressed already.
const COMPRESSED_ALREADY = ['.woff2', '.png'];

function precompress(folder, names) {
  for (const name of new Set(names)) {
    if (COMPRESSED_ALREADY.includes(extname(name))) continue;
    const bytes = readFileSync(join(folder, name));
    writeFileSync(join(folder, `${name}.br`), brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }));
    writeFileSync(join(folder, `${name}.gz`), gzipSync(bytes, { level: 9 }));
  }
}

// The page's styles, in index.html's order.
const STYLES = ['xterm.css', 'style.css'];

// The page folder's scripts, in the order they run, with the ids of their
// texts in index.html. The program's JavaScript (balanzo.js) is not among
// them: it comes as a file of its own beside its code, fetched with it
// (index.html's loader), so that the page's own scripts, and with them the
// program's first screen, are in and shown before it.
const PAGE_SCRIPTS = [
  ['xterm.js', 'widget-script'], ['scales.js', 'scales-script'],
  ['screen_words.js', 'words-script'], ['app.js', 'page-script'],
];

// Where in the widget's script text the page fetches the program (see
// inlined), as a part of its length.
const WIDGET_PART_BEFORE_FETCH = 0.5;

// The files that the page folder's index.html holds inlined.
const INLINED = [...STYLES, ...PAGE_SCRIPTS.map(([name]) => name), 'balanzo-mono.woff2'];

// What runs them, in order, unless the loader found the browser unable.
const RUN_SCRIPTS = `
(function () {
  if (window.balanzoUnable) return;
  @IDS@.forEach(function (id) {
    var text = document.getElementById(id);
    var rest = document.getElementById(id + '-rest');
    var script = document.createElement('script');
    script.src = URL.createObjectURL(new Blob([text.textContent + (rest ? rest.textContent : '')], { type: 'text/javascript' }));
    script.async = false;
    script.onload = function () { URL.revokeObjectURL(script.src); };
    text.remove();
    if (rest) rest.remove();
    document.body.appendChild(script);
  });
}());
`;

// A script's text inside a <script> element: a "</script" in it would end
// the element (none of the scripts has one now; in a string "<\/" means
// the same).
function escapedScript(text) {
  return text.replace(/<\/(script)/gi, '<\\/$1');
}

function inlineScript(text) {
  return `<script>${escapedScript(text)}</script>`;
}

// A style sheet inside <style>, with the font inlined when `contents` are
// given.
function inlineStyle(text, contents) {
  const withFont = !contents ? text : text.replace(/url\("balanzo-mono\.woff2"\)/g,
    () => `url("data:font/woff2;base64,${contents['balanzo-mono.woff2'].toString('base64')}")`);
  return `<style>${withFont.replace(/<\/(style)/gi, '<\\/$1')}</style>`;
}

// index.html with its styles, font and scripts inlined, its icon and the
// program's first screens. The single file has the program's script and
// code inlined too (the code as base64), and none of what a page opened
// from a file cannot use: the manifest, the home-screen icon, the service
// worker.
function inlined(contents, { single }) {
  let html = contents['index.html'].toString('utf8');
  const replace = (pattern, make) => {
    if (!pattern.test(html)) throw new Error(`index.html has no ${pattern}`);
    html = html.replace(pattern, make);
  };
  replace(/<link rel="icon" href="icon\.svg"[^>]*>/,
    () => `<link rel="icon" href="data:image/svg+xml;base64,${contents['icon.svg'].toString('base64')}">`);
  if (single) {
    replace(/<link rel="manifest"[^>]*>\n/, '');
    replace(/<link rel="apple-touch-icon"[^>]*>\n/, '');
    // The loader fetches nothing: the program's code is inlined.
    replace(/var PROGRAM = '[^']*';/, "var PROGRAM = '';");
  }
  // The font inlined in both: the first screen needs it, and a request of
  // its own would cost it a round trip.
  replace(/<link rel="preload" href="balanzo-mono\.woff2"[^>]*>\n/, '');
  for (const name of STYLES) {
    replace(new RegExp(`<link rel="stylesheet" href="${name.replace('.', '\\.')}">`),
      () => inlineStyle(contents[name].toString('utf8'), contents));
  }
  // The program's first screens, by the arguments they are for (a string
  // of the bytes, each char one byte).
  replace(/<script id="first-screens"><\/script>/,
    () => inlineScript(`window.balanzoFirstScreens = ${JSON.stringify(contents.firstScreens)};`));
  if (single) {
    replace(/<script src="xterm\.js"><\/script>/, () => inlineScript(contents['xterm.js'].toString('utf8')));
    replace(/<script src="balanzo\.js"><\/script>/, () =>
      `${inlineScript(`window.balanzoWasmBase64 = "${contents['balanzo.wasm'].toString('base64')}";`)}\n`
      + inlineScript(contents['balanzo.js'].toString('utf8')));
    replace(/<script src="scales\.js"><\/script>/, () => inlineScript(contents['scales.js'].toString('utf8')));
    replace(/<script src="screen_words\.js"><\/script>/, () => inlineScript(contents['screen_words.js'].toString('utf8')));
    replace(/<script src="app\.js"><\/script>/, () => inlineScript(contents['app.js'].toString('utf8')));
    return html;
  }
  // The page's scripts as text in it, each then run as a script of its own
  // from a blob: URL, which the browser compiles away from the page's
  // thread as it does a script file (an inline script it compiles on it,
  // and the page is painted only after).
  replace(/<script src="balanzo\.js"><\/script>\n/, '');
  for (const [name, id] of PAGE_SCRIPTS) {
    const text = escapedScript(contents[name].toString('utf8'));
    replace(new RegExp(`<script src="${name.replace('.', '\\.')}"><\\/script>`), () => {
      if (name !== 'xterm.js') return `<script type="text/plain" id="${id}">${text}</script>`;
      // The program's code and script are fetched from where the parser
      // has come to WIDGET_PART_BEFORE_FETCH of the widget's script text
      // (cut after a ";", which no "<!--" or "</script" holds): the page's
      // bytes before that come alone; the rest, about the bytes a slow
      // network brings in one round trip, shares the line with the
      // program's, whose first bytes come a round trip after they are
      // asked for.
      const cut = text.indexOf(';', Math.floor(text.length * WIDGET_PART_BEFORE_FETCH)) + 1;
      if (cut <= 0) throw new Error('the widget\'s script has no place to be cut');
      return `<script type="text/plain" id="${id}">${text.slice(0, cut)}</script>\n`
        + `${inlineScript('window.balanzoFetchProgram && window.balanzoFetchProgram();')}\n`
        + `<script type="text/plain" id="${id}-rest">${text.slice(cut)}</script>`;
    });
  }
  replace(/<\/body>/, () => `${inlineScript(RUN_SCRIPTS.replace('@IDS@', JSON.stringify(PAGE_SCRIPTS.map(([, id]) => id))))}\n</body>`);
  return html;
}

try {
  await build(parseArguments(process.argv.slice(2)));
} catch (error) {
  console.error(`build_page: ${error.message}`);
  process.exit(1);
}
