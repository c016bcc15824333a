// The browser front-end end to end: `quillex run --display browser` on a fresh machine,
// headless Chromium opens the printed address, clicks "English" on the language page, sees
// the screen change, presses Enter on the read-me page and sees it change again. Run through ./run, which installs playwright-core first;
// QUILLEX_BROWSER_KEEP=1 keeps the screenshots of before and after.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { chromium } from "playwright-core";

const quillex = process.env.QUILLEX;
const browserPath = process.env.CHROMIUM;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quillex-browser-"));
const children = [];

function fail(message) {
  console.error(`FAIL: ${message}\n(files kept in ${work})`);
  for (const child of children) child.kill("SIGTERM");
  process.exit(1);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Runs quillex to its end; its standard error.
function runToEnd(args) {
  return new Promise(resolve => {
    const child = spawn(quillex, args, { stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    child.stderr.on("data", d => (err += d));
    child.on("close", code => resolve({ code, err }));
  });
}

// Where the English button is: the language page (dialog 100, 282 x 172 dialog units, the
// button at 24,147 size 51 x 22) as a failing script reports it on a headless run.
async function englishButton() {
  const script = path.join(work, "probe.qxs");
  fs.writeFileSync(script, 'expect window "there is no such window"\n');
  const probe = await runToEnd(["run", "--display", "headless", "--machine",
                                path.join(work, "probe"), "--script", script]);
  const m = /\(dialog 100\) at (-?\d+),(-?\d+) size (\d+)x(\d+)/.exec(probe.err);
  if (!m) fail(`the headless run did not show the language page:\n${probe.err}`);
  const [left, top, width, height] = m.slice(1).map(Number);
  return { x: left + (width * (24 + 51 / 2)) / 282, y: top + (height * (147 + 22 / 2)) / 172 };
}

// Starts the session and waits for the address it prints.
function startSession(port) {
  return new Promise(resolve => {
    const child = spawn(quillex, ["run", "--display", "browser", "--port", String(port),
                                  "--machine", path.join(work, "machine")],
                        { stdio: ["ignore", "ignore", "pipe"] });
    children.push(child);
    let err = "";
    const timer = setTimeout(() => fail(`no address within 30 s:\n${err}`), 30000);
    child.stderr.on("data", d => {
      err += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\/\?token=[0-9a-f]{32}/.exec(err);
      if (m) {
        clearTimeout(timer);
        if (Number(m[1]) !== port) fail(`asked for port ${port}, got ${m[0]}`);
        resolve(m[0]);
      }
    });
    child.on("exit", code => fail(`quillex ended (${code}) before the test did:\n${err}`));
  });
}

// The canvas's pixels (RGBA), read in the page.
const pixels = page => page.evaluate(() => {
  const c = document.getElementById("screen");
  return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
});

function differing(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  return n / (a.length / 4);
}

async function until(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) fail(`${what} within ${seconds} s`);
    await new Promise(r => setTimeout(r, 100));
  }
}

const button = await englishButton();
const port = await freePort();
const address = await startSession(port);

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // Keeps Chromium off the network: this machine's is closed, and the test needs none.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  await page.goto(address);

  // Without the token the same server answers nothing.
  const bare = await page.evaluate(() => fetch("/").then(r => r.status));
  if (bare !== 403) fail(`a request without the token got ${bare}, not 403`);

  await until("no frame arrived", 30, async () =>
    (await pixels(page)).some((v, i) => i % 4 === 3 && v !== 0));
  // The language page has settled when two looks a little apart agree.
  let before = await pixels(page);
  await until("the screen did not settle", 20, async () => {
    await new Promise(r => setTimeout(r, 500));
    const now = await pixels(page);
    const same = differing(before, now) === 0;
    before = now;
    return same;
  });
  await page.screenshot({ path: path.join(work, "before.png") });

  const box = await page.locator("#screen").boundingBox();
  const [width, height] = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return [c.width, c.height];
  });
  await page.mouse.move(box.x + (button.x + 0.5) * box.width / width,
                        box.y + (button.y + 0.5) * box.height / height);
  await page.mouse.down();
  await page.mouse.up();

  // The read-me page takes the language page's place: much of the screen changes.
  await until("the screen did not change after the click on English", 15, async () =>
    differing(before, await pixels(page)) > 0.05);
  await page.screenshot({ path: path.join(work, "after.png") });

  // The keyboard too: Enter presses the read-me page's default button.
  let readMe = await pixels(page);
  await until("the read-me page did not settle", 20, async () => {
    await new Promise(r => setTimeout(r, 300));
    const now = await pixels(page);
    const same = differing(readMe, now) === 0;
    readMe = now;
    return same;
  });
  await page.keyboard.press("Enter");
  await until("the screen did not change after Enter", 15, async () =>
    differing(readMe, await pixels(page)) > 0.05);
  await page.screenshot({ path: path.join(work, "after-enter.png") });
  console.log(`ok: clicked English at ${Math.round(button.x)},${Math.round(button.y)} and ` +
              `pressed Enter; the screen changed each time ` +
              `(${address.replace(/token=.*/, "token=...")})`);
} finally {
  await browser.close();
  for (const child of children) {
    child.removeAllListeners("exit");
    child.kill("SIGTERM");
  }
}
if (process.env.QUILLEX_BROWSER_KEEP) console.log(`screenshots kept in ${work}`);
else fs.rmSync(work, { recursive: true, force: true });
