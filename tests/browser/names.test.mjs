// Pictures under hostile names, one of each kind a real photo folder holds,
// each beside the decoy the browser would load if the name were misread:
// every page must show its own picture (told by its width) and a tooltip
// that reads exactly the name.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  NBSP, findChromium, kadrun, kadrunExe, makeShow, pageName, png, run, startBrowser, tempDir,
  visitPages, wineSetup,
} from './support.mjs';

const skip = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : !fs.existsSync(kadrun) ? `kadrun not built (${kadrun})` : false;

const text = (s) => Buffer.from(s, 'utf8');

// [kind, name bytes]; names that only serve as decoys are marked so.
const names = [
  ['not utf-8 (Latin-2 "ąę")', Buffer.from([0xb1, 0xea, 0x2e, 0x70, 0x6e, 0x67])],
  ['not utf-8, a lone byte', Buffer.concat([text('x'), Buffer.from([0xff]), text('.png')])],
  ['every ASCII punctuation byte but "/"', text('p !"#$%&\'()*+,-.:;<=>?@[\\]^_`{|}~.png')],
  ['backslash', text('bs\\in.png')],
  ['tab', text('de\tcoy.png')],
  ['decoy of tab', text('decoy.png')],
  ['line feed', text('new\nline.png')],
  ['decoy of line feed', text('newline.png')],
  ['carriage return', text('car\rriage.png')],
  ['decoy of carriage return', text('carriage.png')],
  ['control byte first', text('\x01ctl.png')],
  ['leading blank', text(' dup.png')],
  ['decoy of leading blank', text('dup.png')],
  ['two leading blanks', text('  lead.png')],
  ['trailing blank before the dot', text('trail .png')],
  ['reference-like text', text('x&amp;y.png')],
  ['decoy of reference-like text', text('x&y.png')],
  ['named reference without ";"', text('logo&copy.png')],
  ['decoy of named reference', text('logo©.png')],
  ['escape-like text', text('e%41f.png')],
  ['decoy of escape-like text', text('eAf.png')],
  ['scheme-like prefix', text('a:b.png')],
  ['scheme-like prefix in capitals', text('IMG:2020.png')],
  ['255 bytes, all encoded', text('ł'.repeat(125) + 'x.png')],
  ['Polish', text('zażółć gęślą jaźń.png')],
  ['Cyrillic', text('фотография.png')],
  ['emoji', text('😀🎉.png')],
];

// The tooltip as the browser reads the page's utf-8: bytes that are not
// utf-8 become U+FFFD.
const decoded = (bytes) => new TextDecoder('utf-8').decode(bytes);

// The bytes of a file: URL's path, percent escapes undone byte by byte.
function pathBytes(url) {
  const out = [];
  const p = new URL(url).pathname;
  for (let i = 0; i < p.length; i++) {
    if (p[i] === '%') {
      out.push(parseInt(p.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      out.push(...Buffer.from(p[i], 'utf8'));
    }
  }
  return Buffer.from(out);
}

// Writes the pictures of `table` into `folder`, each of its own width; then
// `make` runs kadrun there. Opens every page and tells what is wrong with it.
async function checkPages(browser, folder, table, make) {
  const widths = new Map();
  table.forEach(([, bytes], k) => {
    const width = 20 + 4 * k;
    widths.set(bytes.toString('hex'), width);
    fs.writeFileSync(Buffer.concat([text(folder + '/'), bytes]), png(width, 10, [8 * k, 90, 160]));
  });
  make();

  const shown = [];
  const wrong = [];
  await visitPages(browser, folder, table.length, 10_000, (load, i) => {
    const file = path.join(folder, pageName(i));
    assert.equal(load.images.length, 1, `${file}: one picture`);
    const [img] = load.images;
    const source = pathBytes(img.src);
    const prefix = text(folder + '/');
    const entry = table.find(([, bytes]) => bytes.equals(source.subarray(prefix.length)));
    if (!source.subarray(0, prefix.length).equals(prefix) || !entry) {
      wrong.push(`${path.basename(file)}: source ${img.src} names no picture of the folder`);
      return;
    }
    const [kind, bytes] = entry;
    const width = widths.get(bytes.toString('hex'));
    shown.push(bytes.toString('hex'));
    if (img.naturalWidth !== width) wrong.push(`${kind}: width ${img.naturalWidth}, not ${width}`);
    if (img.title !== `Nazwa pliku:${NBSP}${decoded(bytes)}`) {
      wrong.push(`${kind}: tooltip ${JSON.stringify(img.title)}`);
    }
  });
  assert.deepEqual(wrong, [], `${table.length - wrong.length} of ${table.length} pages right`);
  assert.deepEqual(shown.sort(), table.map(([, bytes]) => bytes.toString('hex')).sort(),
    'every picture on one page');
}

describe('pictures under hostile names in Chromium', { skip }, () => {
  let browser;
  before(async () => { browser = await startBrowser({ width: 420, height: 240 }); });
  after(async () => { await browser?.close(); });

  test('every page shows its own picture, and the tooltip is the name', { timeout: 120_000 }, async () => {
    assert.equal(names[23][1].length, 255, 'the long name is as long as names get');
    const folder = tempDir('browser-names-');
    try {
      // A subfolder "bs" holding "in.png": what "bs\in.png" would load if
      // "\" were read as "/".
      fs.mkdirSync(path.join(folder, 'bs'));
      fs.writeFileSync(path.join(folder, 'bs', 'in.png'), png(300, 10));
      await checkPages(browser, folder, names,
        () => makeShow(folder, { gallery: 'index.html', delay: '60' }));
    } finally {
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  describe('pages written by the Windows build under Wine', () => {
    const wine = wineSetup();
    if (wine.skip) console.log(`# Windows build case skipped: ${wine.skip}`);
    after(() => wine.stop?.());

    // Names a Windows folder can hold, in small letters (the build folds
    // them, and under Wine the disk tells case apart); the program sees
    // them in code page 1250 and the page spells them in utf-8.
    const windowsNames = [
      ['leading blank', text(' dup.png')],
      ['decoy of leading blank', text('dup.png')],
      ['reference-like text', text('x&amp;y.png')],
      ['decoy of reference-like text', text('x&y.png')],
      ['escape-like text', text('e%41f.png')],
      ['URL and markup marks', text("a#1;b$c@d=e+f,g(h)i'j!k~l[m]n{o}p^q`r.png")],
      ['Polish', text('zażółć gęślą jaźń.png')],
    ];

    test('every page shows its own picture, and the tooltip is the name',
      { skip: wine.skip || false, timeout: 120_000 }, async () => {
        const folder = tempDir('browser-names-win-');
        try {
          const env = wine.start();
          await checkPages(browser, folder, windowsNames, () => run('wine', [kadrunExe, 'x.png'],
            { input: 'index.html\n60\n', cwd: folder, env }));
        } finally {
          fs.rmSync(folder, { recursive: true, force: true });
        }
      });
  });
});
