// The slideshow pages as a browser shows them: every picture loads, the
// counter and the close link are right, and the refresh walks the loop.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  checkSlide, distinctPictures, fileUrl, findChromium, kadrun, kadrunExe, makeShow, pageName,
  root, run, screenshotDir, startBrowser, tempDir, visitPages, watchLoads, wineSetup,
} from './support.mjs';

const skip = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : !fs.existsSync(kadrun) ? `kadrun not built (${kadrun})` : false;

// A refresh may come late on a busy machine, never early. Its delay runs
// from the end of the page's load (a busy machine may take long to load a
// page, which is no part of the delay) to the start of the next page;
// EARLY_MS allows for the rounding of the two clocks' readings.
const SLACK_MS = 5000;
const EARLY_MS = 100;

// Runs `body` with a new folder holding `pictures` (name -> PNG bytes).
async function withPictures(pictures, body) {
  const folder = tempDir('browser-show-');
  try {
    for (const [name, bytes] of Object.entries(pictures)) fs.writeFileSync(path.join(folder, name), bytes);
    await body(folder);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// Opens ani0000.htm and lets the refresh run once round the loop and back to
// the first page; checks every page and every step's timing.
async function checkLoop(browser, { folder, pictures, gallery, seconds }) {
  const count = Object.keys(pictures).length;
  const page = await browser.context.newPage();
  try {
    const watch = await watchLoads(page);
    await page.goto(fileUrl(path.join(folder, pageName(0))));
    const loads = await watch.waitForLoads(count + 1, (count + 1) * (seconds * 1000 + SLACK_MS));
    assert.deepEqual(loads.map((l) => path.basename(l.url)),
      [...Array(count).keys()].map(pageName).concat(pageName(0)), 'pages in loop order');
    const shown = loads.slice(0, count).map((load, i) =>
      checkSlide(load, { folder, pictures, number: i + 1, count, gallery }));
    assert.deepEqual([...shown].sort(), Object.keys(pictures).sort(), 'every picture shown once');
    for (let i = 0; i < count; i++) {
      const waited = loads[i + 1].timeOrigin - loads[i].loadedAt;
      assert.ok(waited >= seconds * 1000 - EARLY_MS && waited <= seconds * 1000 + SLACK_MS,
        `${pageName(i)} moved on ${Math.round(waited)} ms after it loaded; the delay is ${seconds} s`);
    }
  } finally {
    await page.close();
  }
}

describe('slideshow pages in Chromium', { skip }, () => {
  let browser;
  before(async () => { browser = await startBrowser({ width: 420, height: 240 }); });
  after(async () => { await browser?.close(); });

  const examples = path.join(root, 'examples', 'zdjecia');
  const examplePictures = () => Object.fromEntries(fs.readdirSync(examples)
    .filter((name) => name.endsWith('.png'))
    .map((name) => [name, fs.readFileSync(path.join(examples, name))]));

  test('a show of the example pictures walks its loop with a delay of 1 s', { timeout: 90_000 }, async () => {
    const pictures = examplePictures();
    assert.ok(Object.keys(pictures).length >= 2, 'example pictures present');
    await withPictures(pictures, async (folder) => {
      makeShow(folder, { gallery: 'galeria.html', delay: '1' });
      await checkLoop(browser, { folder, pictures, gallery: 'galeria.html', seconds: 1 });
    });
  });

  test('the first slide of the example show, as a screenshot', { timeout: 60_000 }, async () => {
    // A long delay keeps the first slide in place while it is photographed.
    await withPictures(examplePictures(), async (folder) => {
      const first = makeShow(folder, { gallery: 'index.html', delay: '60' });
      const page = await browser.context.newPage();
      try {
        await page.goto(fileUrl(first));
        const loaded = await page.$eval('img', (img) => img.naturalWidth);
        assert.ok(loaded > 0, 'first picture loaded');
        fs.mkdirSync(screenshotDir, { recursive: true });
        await page.screenshot({ path: path.join(screenshotDir, 'slideshow.png') });
      } finally {
        await page.close();
      }
    });
  });

  test('pictures whose names hold URL and markup characters all load', { timeout: 60_000 }, async () => {
    // "e%41f" would decode to the decoy "eAf"; "#" and "?" would cut the URL;
    // '"' would end the attribute; "&", "'" and the space must pass as they are.
    const names = ['a b.png', 'c#d.png', 'e%41f.png', 'eAf.png', 'g&h.png', "i'j.png", 'k?l.png', 'm"n.png'];
    const pictures = distinctPictures(names);
    await withPictures(pictures, async (folder) => {
      makeShow(folder, { gallery: 'index.html', delay: '60' });
      const shown = await visitPages(browser, folder, names.length, 10_000, (load, i) =>
        checkSlide(load, { folder, pictures, number: i + 1, count: names.length, gallery: 'index.html' }));
      assert.deepEqual(shown.sort(), [...names].sort(), 'every picture shown once');
    });
  });

  // One after the other: shows timed side by side would share the machine.
  describe('a delay typed with a sign or in hexadecimal still advances the show', () => {
    for (const answer of ['+2', '$2', '0x2', 'x2']) {
      test(`delay answer "${answer}"`, { timeout: 60_000 }, async () => {
        const pictures = distinctPictures(['pierwsze.png', 'drugie.png']);
        await withPictures(pictures, async (folder) => {
          makeShow(folder, { gallery: 'index.html', delay: answer });
          await checkLoop(browser, { folder, pictures, gallery: 'index.html', seconds: 2 });
        });
      });
    }
  });

  describe('pages written by the Windows build under Wine', () => {
    const wine = wineSetup();
    if (wine.skip) console.log(`# Windows build case skipped: ${wine.skip}`);
    after(() => wine.stop?.());

    test('pictures with Polish letters in their names load', { skip: wine.skip || false, timeout: 120_000 }, async () => {
      // UTF-8 names on disk, and in the program too.
      const pictures = distinctPictures(['gęś.png', 'łąka.png', 'żółw.png']);
      await withPictures(pictures, async (folder) => {
        const env = wine.start();
        run('wine', [kadrunExe, 'gęś.png'], { input: 'galeria.html\n1\n', cwd: folder, env });
        await checkLoop(browser, { folder, pictures, gallery: 'galeria.html', seconds: 1 });
      });
    });
  });
});
