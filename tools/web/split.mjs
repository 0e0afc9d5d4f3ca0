// Splits the browser build's data in three, so that a first visit downloads only what the story's
// opening draws before the game starts, then what the screens after the story draw, then the rest:
// - FIRST_DIR/assets and FIRST_DIR/fonts: the start-up's package (the program's own preloaded
//   data): every manifest, the touch controls, the ui's small pictures, the story's art (its
//   backdrop, planet, pictures and walking chicken) and the font its captions use. Every other
//   picture is there as its SVG's opening tag only (`<svg width=.. height=.. viewBox=..>`), which
//   is all that reading the manifests at start-up looks at; the game never draws one before the
//   real file has arrived (web/main.cpp holds a room change until then). The collision shapes of
//   that art come with it.
// - LATER_DIR/menus: the main menu's, the about screen's and the chicken's art and the other
//   fonts, which the page downloads first while the story plays (the story runs about 33 s and
//   cannot be skipped on a first visit); the menus' title font is not in it: the page's loading
//   screen downloads that anyway and hands it to the program (LATER_DIR/title).
// - LATER_DIR/rest: the real files of every other picture and the other collision shapes.
// LATER_DIR/later.txt (copied to FIRST_DIR/assets/later.txt for the program) lists every file
// that arrives after the start, as "PACKAGE PATH" lines (PACKAGE menus or rest, PATH as the
// program reads it). tools/web/finish.mjs packs each package into the site's
// grimbeak-VERSION.menus and grimbeak-VERSION.rest.
// The fonts are cut down to the characters the game's texts use (printable ASCII: no source file
// of the game holds another character), with every glyph's outline, hinting and layout kept as
// it is, so the text draws exactly as with the whole font (python3-fonttools).
//   node tools/web/split.mjs ASSETS_DIR MASKS_DIR FONTS_DIR FIRST_DIR LATER_DIR
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

const [assets, masks, fonts, first, laterDir] = process.argv.slice(2);
if (!laterDir) { console.error('usage: split.mjs ASSETS_DIR MASKS_DIR FONTS_DIR FIRST_DIR LATER_DIR'); process.exit(2); }

// Where each picture goes, by its path below assets/sprites; anything not named goes to the rest.
const FIRST = [
  /^story\/(bg_story|bg_nyc1|bg_egypt|bg_rome2)(_around)?\.svg$/,  // the story's backdrop and pictures
  /^story\/planet_\d+\.svg$/,
  /^chicken\/chicken_(walkr_\d+|stand_0)\.svg$/,  // the chicken walking on at the story's end
  /^ui\/(tap|turn_device|quit|tracer)_\d+\.svg$/,  // the tap hint (a repeat visit's story), the turn-the-device picture, ...
];
const MENUS = [
  /^menus\//,
  /^chicken\//,  // the main menu's parade, and every level's player
  /^ui\//,
  /^opponents_a\/eagle_walkl_\d+\.svg$/,  // the parade's first runner
  /^select\/sel_back_0\.svg$/,  // the back sign the about screen draws too
];
// The fonts by family (FONTS_DIR/index.txt: family|bold|file): the story's captions' font comes
// first, the loading screen's title font (also the menus') travels once, with the page.
const FIRST_FONTS = ['Comic Neue'];
const TITLE_FONT = 'Leckerli One';

const files = (dir) => {
  const out = [];
  (function walk(d) {
    for (const n of readdirSync(d).sort()) {
      const p = join(d, n);
      if (statSync(p).isDirectory()) walk(p);
      else out.push(relative(dir, p).split('\\').join('/'));
    }
  })(dir);
  return out;
};
const put = (to, body) => { mkdirSync(dirname(to), { recursive: true }); writeFileSync(to, body); };
const copy = (from, to) => { mkdirSync(dirname(to), { recursive: true }); copyFileSync(from, to); };

rmSync(first, { recursive: true, force: true });
rmSync(laterDir, { recursive: true, force: true });
// a collision shape's file is named by its art file's hash (engine/sdl/svg.cpp: FNV-1a from its own start)
const fnv1a = (buf) => {
  let h = 1469598103934665603n;  // (the engine's own starting value)
  for (const c of buf) h = BigInt.asUintN(64, (h ^ BigInt(c)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
};
const artPackage = new Map();  // an art file's hash -> its package
const later = [];
const bytes = { first: 0, menus: 0, rest: 0 };
const toLater = (pkg, path, from) => {
  copy(from, join(laterDir, pkg, path.slice(1)));
  later.push(`${pkg} ${path}`);
  bytes[pkg] += statSync(from).size;
};
for (const f of files(join(assets, 'sprites'))) {
  const from = join(assets, 'sprites', f);
  const pkg = !f.endsWith('.svg') || FIRST.some((r) => r.test(f)) ? 'first' : MENUS.some((r) => r.test(f)) ? 'menus' : 'rest';
  if (f.endsWith('.svg')) artPackage.set(fnv1a(readFileSync(from)), pkg);
  if (pkg === 'first') {
    copy(from, join(first, 'assets/sprites', f));
    bytes.first += statSync(from).size;
    continue;
  }
  const text = readFileSync(from, 'utf8');
  const open = /<svg\b[^>]*>/.exec(text);
  if (!open) { console.error(`split.mjs: ${from} has no <svg> tag`); process.exit(1); }
  put(join(first, 'assets/sprites', f), `${open[0].endsWith('/>') ? open[0] : open[0] + '</svg>'}\n`);
  toLater(pkg, `/assets/sprites/${f}`, from);
}
for (const f of files(join(assets, 'touch'))) copy(join(assets, 'touch', f), join(first, 'assets/touch', f));
for (const f of files(masks)) {
  const pkg = artPackage.get(f.split('_')[0]) ?? 'rest';  // a picture's shapes come with it
  if (pkg === 'first') copy(join(masks, f), join(first, 'assets/masks', f));
  else toLater(pkg, `/assets/masks/${f}`, join(masks, f));
}

// The fonts keep printable ASCII only: a text of the game with another character (in a string of
// its sources) would draw as a box in the browser alone, so the build stops on one.
(function checkTexts(root) {
  const skip = new Set(['tests', 'tools', 'bench', 'assets', 'packaging', 'node_modules']);
  (function walk(d) {
    for (const n of readdirSync(d).sort()) {
      const p = join(d, n);
      if (statSync(p).isDirectory()) {
        if (!n.startsWith('.') && !n.startsWith('build') && !skip.has(n)) walk(p);
      } else if (/\.(cpp|h)$/.test(n)) {
        readFileSync(p, 'utf8').split('\n').forEach((line, i) => {
          const code = line.replace(/\/\/.*$/, '');
          if (/"[^"]*[^\x00-\x7f][^"]*"/.test(code)) {
            console.error(`split.mjs: ${relative(root, p)}:${i + 1}: a text with a character the browser's fonts do not hold (printable ASCII only)`);
            process.exit(1);
          }
        });
      }
    }
  })(root);
})(dirname(assets));

// The fonts, cut down (kept by the digest of the whole font, so that an unchanged one is not cut again).
// (Debian's python, where python3-fonttools is, before any other on the path)
const PYTHON = existsSync('/usr/bin/python3') ? '/usr/bin/python3' : 'python3';
const SUBSET = ['--unicodes=U+0020-007E', '--layout-features=*', '--notdef-outline'];
const cutDir = join(dirname(first), 'fonts-cut');
mkdirSync(cutDir, { recursive: true });
function cut(file) {
  const whole = readFileSync(join(fonts, file));
  const key = createHash('sha256').update(whole).update(SUBSET.join(' ')).digest('hex').slice(0, 16);
  const out = join(cutDir, `${key}-${file}`);
  if (!existsSync(out)) {
    try {
      execFileSync(PYTHON, ['-m', 'fontTools.subset', join(fonts, file), ...SUBSET, `--output-file=${out}.tmp`], { stdio: ['ignore', 'ignore', 'pipe'] });
    } catch (e) {
      console.error(`split.mjs: cannot cut ${file} down (python3-fonttools): ${String(e.stderr || e.message).trim().split('\n').pop()}`);
      process.exit(1);
    }
    copyFileSync(`${out}.tmp`, out);
    rmSync(`${out}.tmp`);
  }
  return out;
}
const index = readFileSync(join(fonts, 'index.txt'), 'utf8');
put(join(first, 'fonts/index.txt'), index);
for (const line of index.split('\n').filter(Boolean)) {
  const [family, , file] = line.split('|');
  const small = cut(file);
  if (FIRST_FONTS.includes(family)) {
    copy(small, join(first, 'fonts', file));
    bytes.first += statSync(small).size;
  } else if (family === TITLE_FONT) {
    copy(small, join(laterDir, 'title', file));
    later.push(`menus /fonts/${file}`);
  } else {
    toLater('menus', `/fonts/${file}`, small);
  }
}
// (in the order the page downloads the packages: web/main.cpp counts them so)
const order = ['menus', 'rest'];
later.sort((x, y) => order.indexOf(x.split(' ')[0]) - order.indexOf(y.split(' ')[0]));
put(join(first, 'assets/later.txt'), later.join('\n') + '\n');
writeFileSync(join(laterDir, 'later.txt'), later.join('\n') + '\n');
const mb = (n) => (n / 1048576).toFixed(2);
const count = (pkg) => later.filter((l) => l.startsWith(pkg + ' ')).length;
console.log(`split: ${mb(bytes.first)} MB of art and fonts first; then ${count('menus')} files (${mb(bytes.menus)} MB) for the menus; ` +
  `${count('rest')} files (${mb(bytes.rest)} MB) later`);
