// The browser front-end end to end: `quillex run --display browser` on a fresh machine,
// headless Chromium opens the printed address, clicks "English" on the language page and
// sees the screen change, goes on with Enter, leaves with Escape and Y, and sees the page say
// that the session has ended. Run through ./run, which installs playwright-core first;
// QUILLEX_BROWSER_KEEP=1 keeps the screenshots of each step.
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
let shownPage = null; // its screenshot is kept when a step fails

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
  const probe = await runToEnd(["run", "--display", "headless", "--no-progman", "--machine",
                                path.join(work, "probe"), "--script", script]);
  const m = /\(dialog 100\) at (-?\d+),(-?\d+) size (\d+)x(\d+)/.exec(probe.err);
  if (!m) fail(`the headless run did not show the language page:\n${probe.err}`);
  const [left, top, width, height] = m.slice(1).map(Number);
  return { x: left + (width * (24 + 51 / 2)) / 282, y: top + (height * (147 + 22 / 2)) / 172 };
}

// Starts the session; its address once printed, and a promise of its end.
function startSession(port) {
  return new Promise(resolve => {
    // Without Program Manager the session ends with the installer.
    const child = spawn(quillex, ["run", "--display", "browser", "--port", String(port),
                                  "--no-progman", "--machine", path.join(work, "machine")],
                        { stdio: ["ignore", "ignore", "pipe"] });
    children.push(child);
    let err = "";
    let address = null;
    const ended = new Promise(done => child.on("exit", code => {
      if (!address) fail(`quillex ended (${code}) before it printed an address:\n${err}`);
      done(code);
    }));
    const timer = setTimeout(() => fail(`no address within 30 s:\n${err}`), 30000);
    child.stderr.on("data", d => {
      err += d;
      const m = !address && /http:\/\/127\.0\.0\.1:(\d+)\/\?token=[0-9a-f]{32}/.exec(err);
      if (m) {
        clearTimeout(timer);
        if (Number(m[1]) !== port) fail(`asked for port ${port}, got ${m[0]}`);
        address = m[0];
        resolve({ address, ended });
      }
    });
  });
}

// Screens are kept and compared in the page: a frame is 1.2 MB of pixels.
const keep = (page, name) => page.evaluate(name => {
  const c = document.getElementById("screen");
  (window.kept ||= {})[name] = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
}, name);
// The fraction of the screen's pixels that differ from a kept screen.
const differs = (page, name) => page.evaluate(name => {
  const c = document.getElementById("screen");
  const a = window.kept[name];
  const b = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < a.length; i += 4)
    if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) ++n;
  return n / (a.length / 4);
}, name);

async function until(what, seconds, test) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await test();
    if (value) return value;
    if (Date.now() > end) {
      if (shownPage)
        await shownPage.screenshot({ path: path.join(work, "failure.png") }).catch(() => {});
      fail(`${what} within ${seconds} s`);
    }
    await new Promise(r => setTimeout(r, 100));
  }
}

// Keeps the screen as name once two looks a little apart agree.
async function settle(page, name) {
  await keep(page, name);
  await until("the screen did not settle", 20, async () => {
    await new Promise(r => setTimeout(r, 300));
    const same = (await differs(page, name)) === 0;
    await keep(page, name);
    return same;
  });
}

// Waits until more than a fraction of the screen differs from the screen kept as name.
const changes = (page, name, fraction, what) =>
  until(what, 15, async () => (await differs(page, name)) > fraction);

const button = await englishButton();
const port = await freePort();
const session = await startSession(port);

const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // Keeps Chromium off the network: this machine's is closed, and the test needs none.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  shownPage = page;
  await page.goto(session.address);

  // Without the token the same server answers nothing.
  const bare = await page.evaluate(() => fetch("/").then(r => r.status));
  if (bare !== 403) fail(`a request without the token got ${bare}, not 403`);

  await until("no frame arrived", 30, () => page.evaluate(() => {
    const c = document.getElementById("screen");
    return c.getContext("2d").getImageData(0, 0, c.width, c.height).data.some(v => v !== 0);
  }));
  await settle(page, "language");
  await page.screenshot({ path: path.join(work, "language.png") });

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
  await changes(page, "language", 0.05, "the screen did not change after the click on English");
  await settle(page, "read-me");
  await page.screenshot({ path: path.join(work, "read-me.png") });

  // The keyboard too: Enter presses the read-me page's default button.
  await page.keyboard.press("Enter");
  await changes(page, "read-me", 0.05, "the screen did not change after Enter");
  await settle(page, "licence");
  await page.screenshot({ path: path.join(work, "licence.png") });

  // Leaving: Escape asks whether to stop, Y answers yes, the program ends and the page says so.
  await page.keyboard.press("Escape");
  await changes(page, "licence", 0.01, "no question after Escape");
  await settle(page, "question");
  await page.keyboard.press("y");
  await until("the page did not say that the session ended", 15, async () =>
    /ended/.test(await page.locator("#status").textContent()));
  await page.screenshot({ path: path.join(work, "ended.png") });
  const late = setTimeout(() => fail("quillex went on after the program ended"), 10000);
  await session.ended;
  clearTimeout(late);
  console.log(`ok: clicked English at ${Math.round(button.x)},${Math.round(button.y)}, ` +
              `pressed Enter, left with Escape and Y; the page said that the session ended`);
} finally {
  await browser.close();
  for (const child of children) child.kill("SIGTERM");
}
if (process.env.QUILLEX_BROWSER_KEEP) console.log(`screenshots kept in ${work}`);
else fs.rmSync(work, { recursive: true, force: true });
