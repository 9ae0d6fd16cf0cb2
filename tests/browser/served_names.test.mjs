// Slide folders of both builds, with pictures named as cameras and phones
// name them, served by a web server that tells letter case apart (Python's
// http.server on 127.0.0.1, as almost every web host does): every page's
// picture loads, so each page names its picture exactly as it is spelled.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  distinctPictures, findChromium, kadrun, kadrunExe, onPath, pageName, run, startBrowser, tempDir,
  watchLoads, widthOf, wineSetup,
} from './support.mjs';

const NAMES = ['IMG_0001.JPG', 'DSC_0002.JPG', 'Zdjęcie Łąka.JPG', 'las.jpg'];
const ANSWERS = 'index.html\r\n60\r\n';

const noBrowser = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : !onPath('python3') ? 'python3 not found (Debian package python3)' : false;
const wine = wineSetup();

// Serves `folder` on 127.0.0.1 at a port the system picks; resolves to the
// server's address and a stop function.
function serve(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
    '--directory', folder], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let said = '';
    server.on('error', reject);
    server.on('exit', (code) => reject(new Error(`http.server ended with status ${code}`)));
    server.stdout.on('data', (chunk) => {
      said += chunk;
      const match = said.match(/port (\d+)/);
      if (match) resolve({ base: `http://127.0.0.1:${match[1]}`, stop: () => server.kill() });
    });
  });
}

// Makes the show with `make`, serves its folder and checks every page.
async function checkServedShow(browser, make) {
  const pictures = distinctPictures(NAMES);
  const folder = tempDir('browser-served-');
  let server = null;
  const page = await browser.context.newPage();
  try {
    for (const [name, bytes] of Object.entries(pictures)) fs.writeFileSync(path.join(folder, name), bytes);
    make(folder);
    server = await serve(folder);
    const watch = await watchLoads(page);
    const shown = [];
    for (let i = 0; i < NAMES.length; i++) {
      await page.goto(`${server.base}/${pageName(i)}`);
      const [load] = (await watch.waitForLoads(i + 1, 20_000)).slice(i);
      assert.equal(load.images.length, 1, `${pageName(i)}: one picture`);
      const [img] = load.images;
      const name = decodeURIComponent(new URL(img.src).pathname).slice(1);
      assert.ok(name in pictures, `${pageName(i)}: ${img.src} names no picture of the folder`);
      assert.ok(img.naturalWidth > 0, `${pageName(i)}: ${img.src} did not load`);
      assert.equal(img.naturalWidth, widthOf(pictures[name]), `${pageName(i)}: the file ${name} itself`);
      shown.push(name);
    }
    assert.deepEqual(shown.sort(), [...NAMES].sort(), 'every picture shown once');
  } finally {
    await page.close();
    server?.stop();
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

describe('slide pages served by a web server that tells case apart', () => {
  let browser;
  before(async () => { if (!noBrowser) browser = await startBrowser({ width: 420, height: 240 }); });
  after(async () => {
    await browser?.close();
    wine.stop?.();
  });

  const nativeSkip = noBrowser || (!fs.existsSync(kadrun) ? `kadrun not built (${kadrun})` : false);
  test('the POSIX build: every picture loads', { skip: nativeSkip, timeout: 60_000 }, async () => {
    await checkServedShow(browser, (folder) =>
      run(kadrun, ['x.jpg'], { input: ANSWERS, cwd: folder }));
  });

  test('the Windows build under Wine: every picture loads',
    { skip: noBrowser || wine.skip || false, timeout: 180_000 }, async () => {
      const env = wine.start();
      await checkServedShow(browser, (folder) =>
        run('wine', [kadrunExe, 'x.jpg'], { input: ANSWERS, cwd: folder, env }));
    });
});
