// Table pages made from text files as today's editors save them (UTF-8,
// UTF-8 with its mark, UTF-16 with its mark): the browser reads the page in
// the charset it declares, and every cell holds its letters as text.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { NBSP, fileUrl, findChromium, rubrik, run, startBrowser, tempDir } from './support.mjs';

const skip = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : !fs.existsSync(rubrik) ? `rubrik not built (${rubrik})` : false;

const TEXT = 'Imię;Nazwisko\r\nŁukasz;Żółć\r\nZofia;Łódź\r\n';
const CELLS = [['Imię', 'Nazwisko'], ['Łukasz', 'Żółć'], ['Zofia', 'Łódź']];

function utf16be(text) {
  const bytes = Buffer.from(text, 'utf16le');
  for (let i = 0; i + 1 < bytes.length; i += 2) [bytes[i], bytes[i + 1]] = [bytes[i + 1], bytes[i]];
  return bytes;
}

const FILES = {
  'UTF-8': Buffer.from(TEXT, 'utf8'),
  'UTF-8 with its mark': Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), Buffer.from(TEXT, 'utf8')]),
  'UTF-16 LE with its mark': Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(TEXT, 'utf16le')]),
  'UTF-16 BE with its mark': Buffer.concat([Buffer.from([0xfe, 0xff]), utf16be(TEXT)]),
};

describe('table pages of UTF-8 and UTF-16 files in Chromium', { skip }, () => {
  let browser;
  let folder;
  before(async () => {
    folder = tempDir('browser-encodings-');
    browser = await startBrowser({ width: 480, height: 240 });
  });
  after(async () => {
    await browser?.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  for (const [kind, bytes] of Object.entries(FILES)) {
    test(`${kind}: the cells read as the text says`, async () => {
      const name = kind.replace(/\W+/g, '_');
      fs.writeFileSync(path.join(folder, `${name}.txt`), bytes);
      run(rubrik, [`${name}.txt`], { cwd: folder });
      const page = await browser.context.newPage();
      try {
        await page.goto(fileUrl(path.join(folder, `${name}.htm`)));
        assert.equal(await page.evaluate(() => document.characterSet), 'UTF-8');
        const cells = await page.$$eval('table tr', (rows) =>
          rows.map((row) => [...row.cells].map((cell) => cell.textContent)));
        assert.deepEqual(cells, CELLS.map((row) => row.map((cell) => `${NBSP}${cell}${NBSP}`)));
      } finally {
        await page.close();
      }
    });
  }
});
