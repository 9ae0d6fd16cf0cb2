// The table page as a browser shows it, made from the example data file:
// its shape, the grey bold header row, markup in cells, Polish letters.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { fileUrl, findChromium, root, rubrik, run, screenshotDir, startBrowser, tempDir } from './support.mjs';

const skip = !findChromium() ? 'Chromium not found (install chromium or set CHROMIUM)'
  : !fs.existsSync(rubrik) ? `rubrik not built (${rubrik})` : false;

const NBSP = '\u00a0';
const example = path.join(root, 'examples', 'dane.txt');

// The rows the example file gives: its non-blank lines cut at ";" (the
// example's lines all have as many fields as its first line).
function exampleRows() {
  const text = new TextDecoder('windows-1250').decode(fs.readFileSync(example));
  return text.split(/\r?\n/).filter((line) => line.trim() !== '')
    .map((line) => line.split(';').map((field) => field.trim()));
}

describe('table page in Chromium', { skip }, () => {
  let browser;
  let page;
  let folder;
  before(async () => {
    folder = tempDir('browser-table-');
    fs.copyFileSync(example, path.join(folder, 'dane.txt'));
    run(rubrik, ['dane.txt'], { cwd: folder });
    browser = await startBrowser({ width: 720, height: 360 });
    page = await browser.context.newPage();
    await page.goto(fileUrl(path.join(folder, 'dane.htm')));
  });
  after(async () => {
    await browser?.close();
    if (folder) fs.rmSync(folder, { recursive: true, force: true });
  });

  // Every cell as the browser renders it.
  const renderedCells = () => page.$$eval('table tr', (rows) => rows.map((row) =>
    [...row.cells].map((cell) => {
      const style = getComputedStyle(cell);
      const bold = [...cell.querySelectorAll('*')].some((e) => Number(getComputedStyle(e).fontWeight) >= 700);
      return {
        text: cell.textContent,
        background: style.backgroundColor,
        align: style.textAlign,
        boldText: bold || Number(style.fontWeight) >= 700,
        elements: [...cell.querySelectorAll('*')].map((e) => e.tagName),
      };
    })));

  test('the page is read as windows-1250 and its letters come out right', async () => {
    assert.equal(await page.evaluate(() => document.characterSet), 'windows-1250');
    const text = await page.$eval('table', (table) => table.innerText);
    for (const word of ['Województwo', 'Ludność', 'Kraków', 'Łódź', 'dolnośląskie', 'Gdańsk', 'Żuraw nad Motławą', 'koziołki']) {
      assert.ok(text.includes(word), `"${word}" shown`);
    }
  });

  test('one row per input line and one cell per field, with the field as its text', async () => {
    const expected = exampleRows();
    const cells = await renderedCells();
    assert.equal(cells.length, expected.length, 'rows');
    cells.forEach((row, r) => {
      assert.equal(row.length, expected[r].length, `cells in row ${r + 1}`);
      row.forEach((cell, c) => {
        // A cell's markup is rendered, so only its text shows.
        const shown = expected[r][c].replace(/<[^>]*>/g, '');
        assert.equal(cell.text, `${NBSP}${shown}${NBSP}`, `row ${r + 1}, cell ${c + 1}`);
      });
    });
  });

  test('the header row is bold and centred on grey; the data rows are neither', async () => {
    const [header, ...data] = await renderedCells();
    for (const cell of header) {
      assert.equal(cell.background, 'rgb(204, 204, 204)', `header "${cell.text}" on grey`);
      // ALIGN="center" on a cell computes as -webkit-center.
      assert.match(cell.align, /center$/, `header "${cell.text}" centred`);
      assert.ok(cell.boldText, `header "${cell.text}" bold`);
    }
    for (const cell of data.flat().filter((c) => c.elements.length === 0)) {
      assert.notEqual(cell.background, 'rgb(204, 204, 204)', `data "${cell.text}" not on grey`);
      assert.ok(!cell.boldText, `data "${cell.text}" not bold`);
    }
  });

  test('markup in a cell is rendered as markup', async () => {
    const markupCells = exampleRows().slice(1).flat().filter((field) => /<[A-Za-z]/.test(field));
    assert.ok(markupCells.length > 0, 'the example holds a cell with markup');
    const cells = (await renderedCells()).slice(1).flat();
    const bold = cells.find((cell) => cell.text === `${NBSP}stolica${NBSP}`);
    assert.ok(bold, 'the cell "<B>stolica</B>" is there');
    assert.deepEqual(bold.elements, ['B'], 'its tags became an element');
    assert.ok(bold.boldText, 'and it shows bold');
  });

  test('a screenshot of the table', async () => {
    const box = await page.locator('table').boundingBox();
    fs.mkdirSync(screenshotDir, { recursive: true });
    await page.screenshot({
      path: path.join(screenshotDir, 'table.png'),
      clip: { x: Math.max(0, box.x - 16), y: Math.max(0, box.y - 16), width: box.width + 32, height: box.height + 32 },
    });
  });
});
