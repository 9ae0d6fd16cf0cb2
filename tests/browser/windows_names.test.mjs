// Slide pages that the Windows build writes under Wine for pictures whose
// names the ANSI code page cannot hold (Cyrillic, Greek, Spanish, CJK,
// emoji), in a folder named so too: each page's picture loads in Chromium,
// and a gallery page typed in code page 1250 is the close link in UTF-8.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  checkSlide, distinctPictures, findChromium, kadrunExe, run, startBrowser, tempDir, visitPages,
  wineSetup,
} from './support.mjs';

const wine = wineSetup();
const skip = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : wine.skip || false;

describe('pages the Windows build writes for names beyond code page 1250', { skip }, () => {
  let browser;
  before(async () => { browser = await startBrowser({ width: 420, height: 240 }); });
  after(async () => {
    await browser?.close();
    wine.stop?.();
  });

  test('every picture loads and the typed gallery page is the close link', { timeout: 180_000 }, async () => {
    const names = ['кот.png', 'дом.png', 'españa.png', 'ζώο.png', '猫の写真.png', '🐈.png', 'żółw.png'];
    const pictures = distinctPictures(names);
    const work = tempDir('browser-names-');
    const folder = path.join(work, 'фото ελλάδα 日本 📷');
    try {
      fs.mkdirSync(folder);
      for (const [name, bytes] of Object.entries(pictures)) fs.writeFileSync(path.join(folder, name), bytes);
      const env = wine.start();
      // Redirected input is read in the ANSI code page, 1250 here.
      const gallery = 'galeria_łódź.html';
      const typed = Buffer.from([...Buffer.from('galeria_', 'latin1'), 0xb3, 0xf3, 0x64, 0x9f,
        ...Buffer.from('.html\r\n60\r\n', 'latin1')]);
      run('wine', [kadrunExe, 'x.png'], { input: typed, cwd: folder, env });

      const shown = await visitPages(browser, folder, names.length, 20_000, (load, i) =>
        checkSlide(load, { folder, pictures, number: i + 1, count: names.length, gallery }));
      assert.deepEqual(shown.sort(), [...names].sort(), 'every picture shown once');
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
    }
  });
});
