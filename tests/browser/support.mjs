// Shared pieces of the browser tests: finding and starting Chromium, running
// the built programs in a temporary folder, drawing small pictures, and
// watching a page as it loads.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import zlib from 'node:zlib';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The lane says where its build and its screenshots are; by hand the
// defaults are the lane's own folders.
const build = process.env.BUILD_DIR || path.join(root, 'build');
export const kadrun = process.env.KADRUN || path.join(build, 'kadrun', 'kadrun');
export const rubrik = process.env.RUBRIK || path.join(build, 'rubrik', 'rubrik');
export const kadrunExe = process.env.KADRUN_EXE || path.join(root, 'build-win', 'kadrun', 'kadrun.exe');
export const screenshotDir = process.env.SCREENSHOT_DIR || path.join(build, 'screenshots');

export const NBSP = '\u00a0';

// The file name of slide page `i` (from 0).
export const pageName = (i) => `ani${String(i).padStart(4, '0')}.htm`;

export function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const candidate = path.join(dir, name);
    try {
      fs.accessSync(candidate, fs.constants.X_OK);
      if (fs.statSync(candidate).isFile()) return candidate;
    } catch { /* not here */ }
  }
  return null;
}

export function findChromium() {
  const given = process.env.CHROMIUM;
  if (given) {
    try { fs.accessSync(given, fs.constants.X_OK); return given; } catch { return null; }
  }
  return onPath('chromium') || onPath('chromium-browser');
}

// Without these switches Chromium reaches out to the network at start, and
// on a closed network its refused connections get in the way.
const quietSwitches = [
  '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

// A headless Chromium on a new, empty profile; close() also removes the profile.
export async function startBrowser(viewport = { width: 640, height: 400 }) {
  const { chromium } = await import('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'browser-profile-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(profile, {
      executablePath: findChromium(),
      headless: true,
      args: quietSwitches,
      viewport,
    });
  } catch (error) {
    fs.rmSync(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

export function fileUrl(file) {
  return pathToFileURL(file).href;
}

// Runs a program the way a user does: answers on standard input, in `cwd`.
export function run(command, args, { input = '', cwd, env } = {}) {
  const result = spawnSync(command, args, {
    input, cwd, env: env ? { ...process.env, ...env } : process.env, timeout: 120_000,
  });
  if (result.error) throw result.error;
  if (result.status !== 0) {
    throw new Error(`${command} ${args.join(' ')} ended with status ${result.status}:\n` +
      `${result.stdout}\n${result.stderr}`);
  }
  return result;
}

// A slideshow of every picture of `folder` with extension `ext`: the two
// answers are the gallery page and the delay, exactly as a user types them.
export function makeShow(folder, { gallery, delay, ext = '.png' }) {
  run(kadrun, [path.join(folder, `x${ext}`)], { input: `${gallery}\n${delay}\n` });
  return path.join(folder, 'ani0000.htm');
}

// A PNG of one colour, width x height; distinct sizes tell pictures apart.
export function png(width, height, [r, g, b] = [40, 120, 200]) {
  const chunk = (kind, data) => {
    const body = Buffer.concat([Buffer.from(kind, 'latin1'), data]);
    const out = Buffer.alloc(8 + data.length + 4);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const row = Buffer.alloc(1 + width * 3);
  for (let x = 0; x < width; x++) row.set([r, g, b], 1 + x * 3);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(Buffer.concat(Array(height).fill(row)))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Pictures of one colour and distinct widths, so that a page showing the
// wrong file is told apart from one showing the right one.
export function distinctPictures(names) {
  return Object.fromEntries(names.map((name, k) => [name, png(20 + 4 * k, 12, [30 * k, 90, 160])]));
}

// The width of a PNG (its header's first field).
export const widthOf = (bytes) => bytes.readUInt32BE(16);

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

// Reports what each document shown in `page` holds at the moment its load
// event fires (pictures included), before a refresh can take it away: the
// test never races the page it looks at.
export async function watchLoads(page) {
  const loads = [];
  let wake = () => {};
  await page.exposeBinding('reportLoad', (_source, data) => {
    loads.push(data);
    wake();
  });
  await page.addInitScript(() => {
    window.addEventListener('load', () => {
      const counter = document.querySelector('td[align="left" i] font');
      const link = document.querySelector('a');
      window.reportLoad({
        url: location.href,
        // When the document started, and when it had loaded: a refresh's
        // delay runs from the end of the load, however long that took.
        timeOrigin: performance.timeOrigin,
        loadedAt: performance.timeOrigin + performance.now(),
        images: [...document.images].map((img) => ({
          src: img.src, title: img.title, naturalWidth: img.naturalWidth,
          naturalHeight: img.naturalHeight,
        })),
        counter: counter ? counter.textContent : null,
        linkHref: link ? link.getAttribute('href') : null,
        linkTarget: link ? link.href : null,
      });
    });
  });
  return {
    loads,
    // Resolves once `count` pages have loaded; rejects after `timeoutMs`.
    async waitForLoads(count, timeoutMs) {
      const deadline = Date.now() + timeoutMs;
      while (loads.length < count) {
        const left = deadline - Date.now();
        if (left <= 0) {
          throw new Error(`only ${loads.length} of ${count} pages loaded within ${timeoutMs} ms: ` +
            loads.map((l) => path.basename(l.url)).join(', '));
        }
        await new Promise((resolve) => {
          const timer = setTimeout(resolve, left);
          wake = () => { clearTimeout(timer); resolve(); };
        });
      }
      return loads.slice(0, count);
    },
  };
}

// Opens slide pages 0 to `count` - 1 of `folder` one after another in a new
// page, each given `timeoutMs` to load, and hands each load and its number
// to `onLoad`; gives back what `onLoad` returned for each.
export async function visitPages(browser, folder, count, timeoutMs, onLoad) {
  const page = await browser.context.newPage();
  try {
    const watch = await watchLoads(page);
    const results = [];
    for (let i = 0; i < count; i++) {
      await page.goto(fileUrl(path.join(folder, pageName(i))));
      const [load] = (await watch.waitForLoads(i + 1, timeoutMs)).slice(i);
      results.push(await onLoad(load, i));
    }
    return results;
  } finally {
    await page.close();
  }
}

// What a loaded page must show as picture `number` of `count` of the show in
// `folder`: one picture, loaded, named by its source and its tooltip, the
// counter and the close link. Gives the picture's name.
export function checkSlide(load, { folder, pictures, number, count, gallery }) {
  const where = `${path.basename(load.url)} (picture ${number})`;
  assert.equal(load.images.length, 1, `${where}: one picture`);
  const [img] = load.images;
  const shown = decodeURIComponent(new URL(img.src).pathname);
  assert.equal(path.dirname(shown), folder, `${where}: picture from the show's folder`);
  const name = path.basename(shown);
  assert.ok(name in pictures, `${where}: picture source ${img.src} names no picture`);
  assert.equal(img.title, `Nazwa pliku:${NBSP}${name}`, `${where}: tooltip`);
  assert.ok(img.naturalWidth > 0, `${where}: picture ${name} did not load`);
  assert.equal(img.naturalWidth, widthOf(pictures[name]), `${where}: the file ${name} itself`);
  assert.equal(load.counter, `${number}${NBSP}/${NBSP}${count}`, `${where}: counter`);
  assert.equal(load.linkHref, gallery, `${where}: close link as typed`);
  assert.equal(load.linkTarget, fileUrl(path.join(folder, gallery)), `${where}: close link target`);
  return name;
}

// Runs the Windows build under Wine with a Polish locale (ANSI code page
// 1250) on a prefix of its own; `skip` tells why it cannot run here.
export function wineSetup() {
  if (!fs.existsSync(kadrunExe)) return { skip: `no Windows build at ${kadrunExe}` };
  if (!onPath('wine') || !onPath('wineserver')) return { skip: 'wine is not installed' };
  let work = null;
  let env = null;
  return {
    start() {
      work = tempDir('browser-wine-');
      env = { WINEPREFIX: path.join(work, 'prefix'), WINEDEBUG: '-all', LC_ALL: 'pl_PL.UTF-8' };
      // Wine hands over names beyond ASCII only under a UTF-8 locale of the C
      // library by that name; a copy of C.UTF-8 serves where none is installed.
      const locales = spawnSync('locale', ['-a'], { encoding: 'utf8' }).stdout || '';
      if (!/^pl_PL\.utf-?8$/im.test(locales) && fs.existsSync('/usr/lib/locale/C.utf8')) {
        fs.cpSync('/usr/lib/locale/C.utf8', path.join(work, 'locale', 'pl_PL.UTF-8'), { recursive: true });
        env.LOCPATH = path.join(work, 'locale');
      }
      fs.mkdirSync(env.WINEPREFIX);
      // One server for the whole run, and the prefix made before the program
      // runs; both go on in the background, so no pipe may be left to them.
      const quiet = { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 120_000 };
      spawnSync('wineserver', ['-p'], quiet);
      spawnSync('wineboot', ['-i'], quiet);
      return env;
    },
    stop() {
      if (!work) return;
      spawnSync('wineserver', ['-k'], { env: { ...process.env, ...env }, stdio: 'ignore', timeout: 60_000 });
      fs.rmSync(work, { recursive: true, force: true });
      work = null;
    },
  };
}
