// Splits the browser build's data in two, so that a first visit downloads only what the first
// screens draw before the game starts, and the rest while the story plays:
// - FIRST_DIR/assets and FIRST_DIR/fonts: the start-up's package (the program's own preloaded
//   data): every manifest, the fonts, the touch controls, and the art of the story, the main menu
//   (with the chicken and the eagle of its parade) and the screens reached from the menu's
//   buttons. Every other picture is there as its SVG's opening tag only (`<svg width=.. height=..
//   viewBox=..>`), which is all that reading the manifests at start-up looks at; the game never
//   draws one before the real file has arrived (web/main.cpp holds a room change until then).
//   The collision shapes of that art come with it.
// - REST_DIR: the real files of those pictures and the other collision shapes, with
//   later.txt listing them (paths below /assets) for the game. tools/web/finish.mjs packs them
//   into the site's grimbeak-VERSION.rest.
//   node tools/web/split.mjs ASSETS_DIR MASKS_DIR FONTS_DIR FIRST_DIR REST_DIR
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';

const [assets, masks, fonts, first, rest] = process.argv.slice(2);
if (!rest) { console.error('usage: split.mjs ASSETS_DIR MASKS_DIR FONTS_DIR FIRST_DIR REST_DIR'); process.exit(2); }

// What the first screens draw, by folder below assets/sprites (every file) or by file.
const FIRST_FOLDERS = ['story', 'menus', 'ui', 'chicken'];
const FIRST_FILES = [
  /^opponents_a\/eagle_walkl_\d+\.svg$/,  // the parade's first runner
  /^select\/sel_back_0\.svg$/,  // the back sign the about screen draws too
];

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
rmSync(rest, { recursive: true, force: true });
// a collision shape's file is named by its art file's hash (engine/sdl/svg.cpp: FNV-1a from its own start)
const fnv1a = (buf) => {
  let h = 1469598103934665603n;  // (the engine's own starting value)
  for (const c of buf) h = BigInt.asUintN(64, (h ^ BigInt(c)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
};
const firstArt = new Set();
const later = [];
let firstBytes = 0, restBytes = 0;
for (const f of files(join(assets, 'sprites'))) {
  const from = join(assets, 'sprites', f);
  const isFirst = !f.endsWith('.svg') || FIRST_FOLDERS.includes(f.split('/')[0]) || FIRST_FILES.some((r) => r.test(f));
  if (isFirst) {
    copy(from, join(first, 'assets/sprites', f));
    firstBytes += statSync(from).size;
    if (f.endsWith('.svg')) firstArt.add(fnv1a(readFileSync(from)));
    continue;
  }
  const text = readFileSync(from, 'utf8');
  const open = /<svg\b[^>]*>/.exec(text);
  if (!open) { console.error(`split.mjs: ${from} has no <svg> tag`); process.exit(1); }
  put(join(first, 'assets/sprites', f), `${open[0].endsWith('/>') ? open[0] : open[0] + '</svg>'}\n`);
  copy(from, join(rest, 'sprites', f));
  later.push(`sprites/${f}`);
  restBytes += text.length;
}
for (const f of files(join(assets, 'touch'))) copy(join(assets, 'touch', f), join(first, 'assets/touch', f));
for (const f of files(fonts)) copy(join(fonts, f), join(first, 'fonts', f));
for (const f of files(masks)) {
  if (firstArt.has(f.split('_')[0])) {  // the first screens' own shapes come with them
    copy(join(masks, f), join(first, 'assets/masks', f));
    continue;
  }
  copy(join(masks, f), join(rest, 'masks', f));
  later.push(`masks/${f}`);
  restBytes += statSync(join(masks, f)).size;
}
put(join(first, 'assets/later.txt'), later.join('\n') + '\n');
writeFileSync(join(rest, 'later.txt'), later.join('\n') + '\n');
const mb = (n) => (n / 1048576).toFixed(2);
console.log(`split: ${mb(firstBytes)} MB of art first, ${later.length} files (${mb(restBytes)} MB) later`);
