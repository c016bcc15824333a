// The browser front-end end to end: `quillex run install --display browser` on fresh
// machines, played by headless Chromium as a person would.
//   1. At 1920 x 1080: the screen at a whole factor; a click on "English", keys through the
//      pages, the user's name typed with keyboard.type; a second tab watches, takes over and
//      finishes the installation; both pages show the end and its status, and QLX4.INI holds
//      the name.
//   2. At 500 x 400: the screen scaled down to fit, the same click still on "English", the
//      name given with insertText (with a character cp1252 lacks, dropped with a beep), a
//      resize to a whole factor again.
// Run through ./run, which installs playwright-core first; QUILLEX_BROWSER_KEEP=1 keeps the
// screenshots of each step.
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
const NAME = "Zo\u00eb Bront\u00eb-\u00c5gren";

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

// Starts a session on a fresh machine; its address once printed, and a promise of its status.
function startSession(name, port) {
  return new Promise(resolve => {
    // Without Program Manager the session ends with the installer.
    const machine = path.join(work, name);
    const child = spawn(quillex, ["run", "--display", "browser", "--port", String(port),
                                  "--no-progman", "--machine", machine,
                                  "--trace", path.join(work, name + ".trace")],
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
        resolve({ address, ended, machine, trace: path.join(work, name + ".trace") });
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
  await until(`the screen did not settle (${name})`, 20, async () => {
    await new Promise(r => setTimeout(r, 300));
    const same = (await differs(page, name)) === 0;
    await keep(page, name);
    return same;
  });
}

// Presses key and waits until more than a fraction of the screen differs from before.
async function step(page, name, act, fraction = 0.01) {
  await settle(page, name);
  await act();
  await until(`the screen did not change after ${name}`, 15,
              async () => (await differs(page, name)) > fraction);
}

async function shot(page, name) {
  await page.screenshot({ path: path.join(work, name + ".png") });
}

const firstFrame = page => until("no frame arrived", 30, () => page.evaluate(() => {
  const c = document.getElementById("screen");
  return c.getContext("2d").getImageData(0, 0, c.width, c.height).data.some(v => v !== 0);
}));

// The canvas on the page, in CSS pixels, and whether it is drawn with crisp pixels.
const layout = page => page.evaluate(() => {
  const c = document.getElementById("screen");
  const box = c.getBoundingClientRect();
  return { x: box.x, y: box.y, width: box.width, height: box.height,
           whole: c.classList.contains("whole"), screen: [c.width, c.height],
           viewport: [window.innerWidth, window.innerHeight] };
});

function expectInside(where, box) {
  if (box.x < 0 || box.y < 0 || box.x + box.width > box.viewport[0] + 0.5 ||
      box.y + box.height > box.viewport[1] + 0.5)
    fail(`${where}: the screen is not all on the page: ${JSON.stringify(box)}`);
}

// A click at a screen pixel, through the page's own scale.
async function clickScreen(page, point) {
  const box = await layout(page);
  await page.mouse.move(box.x + (point.x + 0.5) * box.width / box.screen[0],
                        box.y + (point.y + 0.5) * box.height / box.screen[1]);
  await page.mouse.down();
  await page.mouse.up();
}

// From the language page to the user setup page: the click on English, then the keyboard.
async function toUserSetup(page, button) {
  await step(page, "language", () => clickScreen(page, button), 0.05);
  await step(page, "read-me", () => page.keyboard.press("Enter"), 0.05);
  // The country page has the focus on Exit; OK is before it.
  await settle(page, "country");
  await page.keyboard.press("Shift+Tab");
  await step(page, "country-ok", () => page.keyboard.press("Enter"), 0.05);
  await step(page, "licence", () => page.keyboard.press("Enter"), 0.05);
}

// The installation from the user setup page to its end, on page.
async function finish(page) {
  await step(page, "user-setup", () => page.keyboard.press("Enter")); // Continue: the copy
  await until("no success page after the copy", 30, async () => (await differs(page, "user-setup")) > 0.05);
  await settle(page, "success");
  await page.keyboard.press("Enter");                                  // OK
  await step(page, "folio-question", () => page.keyboard.press("Escape"), 0.001);
}

async function endShown(page, status) {
  await until("the page did not show the end", 15,
              () => page.locator("#ended").isVisible());
  const shown = await page.locator("#ended-status").textContent();
  if (shown !== String(status)) fail(`the end page shows status ${shown}, not ${status}`);
}

function userName(machine) {
  const ini = fs.readFileSync(path.join(machine, "C", "WINDOWS", "QLX4.INI"), "latin1");
  const m = /^UserName=(.*)\r$/m.exec(ini);
  return m ? m[1] : null;
}

const button = await englishButton();
const browser = await chromium.launch({
  executablePath: browserPath,
  headless: true,
  // Keeps Chromium off the network: this machine's is closed, and the test needs none.
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  // ---- 1. A large page, typing, a second tab taking over ----
  {
    const session = await startSession("large", await freePort());
    const context = await browser.newContext({ viewport: { width: 1920, height: 1080 } });
    const page = await context.newPage();
    shownPage = page;
    await page.goto(session.address);

    // Without the token the same server answers nothing but a page that says so.
    const bare = await page.evaluate(() => fetch("/").then(async r => [r.status, await r.text()]));
    if (bare[0] !== 403 || !/quillex: the session is at/.test(bare[1]) || /<canvas/.test(bare[1]))
      fail(`a request without the token got ${bare[0]}: ${bare[1].slice(0, 200)}`);

    await firstFrame(page);
    const big = await layout(page);
    if (!big.whole || big.width !== 1280 || big.height !== 960)
      fail(`at 1920 x 1080 the screen is not shown at twice its size: ${JSON.stringify(big)}`);
    expectInside("1920 x 1080", big);
    await toUserSetup(page, button);
    await settle(page, "typed-before");
    await page.keyboard.type(NAME, { delay: 20 });
    await until("the name did not appear", 15, async () => (await differs(page, "typed-before")) > 0.0002);
    await shot(page, "1-typed");

    // A second tab watches, and takes over; the first is told.
    const second = await context.newPage();
    await second.goto(session.address);
    await firstFrame(second);
    await until("the second tab was not told that another page drives", 15, async () =>
      /Another page is driving/.test(await second.locator("#notice").textContent()) &&
      await second.locator("#notice").isVisible());
    await shot(second, "2-watching");
    await second.locator("#takeover").click();
    await until("the second tab did not drive after Take over", 15, async () =>
      !(await second.locator("#notice").isVisible()));
    await until("the first tab was not told it was taken over", 15, async () =>
      /taken over/.test(await page.locator("#notice").textContent()));
    await shot(page, "3-taken-over");

    shownPage = second;
    await finish(second);
    await endShown(second, 0);
    await endShown(page, 0);
    await shot(second, "4-ended");
    const code = await session.ended;
    if (code !== 0) fail(`quillex ended with ${code}, not 0`);
    const name = userName(session.machine);
    if (name !== NAME) fail(`QLX4.INI has UserName=${JSON.stringify(name)}, not ${NAME}`);
    await context.close();
  }

  // ---- 2. A small page, insertText, a resize ----
  {
    const session = await startSession("small", await freePort());
    const context = await browser.newContext({ viewport: { width: 500, height: 400 } });
    const page = await context.newPage();
    shownPage = page;
    await page.goto(session.address);
    await firstFrame(page);
    const small = await layout(page);
    if (small.whole || Math.round(small.width) !== 500 || small.height > 400)
      fail(`at 500 x 400 the screen is not scaled down to fit: ${JSON.stringify(small)}`);
    expectInside("500 x 400", small);
    await toUserSetup(page, button);
    await settle(page, "typed-before");
    await page.keyboard.insertText(NAME + "\u2603"); // a snowman, which cp1252 lacks
    await until("the name did not appear", 15, async () => (await differs(page, "typed-before")) > 0.0002);
    await shot(page, "5-small");
    await finish(page);
    await endShown(page, 0);

    await page.setViewportSize({ width: 1400, height: 1000 });
    await until("the screen did not follow the resize", 10, async () => {
      const box = await layout(page);
      return box.whole && box.width === 1280 && box.height === 960;
    });
    const code = await session.ended;
    if (code !== 0) fail(`quillex ended with ${code}, not 0`);
    const name = userName(session.machine);
    if (name !== NAME) fail(`QLX4.INI has UserName=${JSON.stringify(name)}, not ${NAME}`);
    const beeps = fs.readFileSync(session.trace, "utf8").split("\n").filter(l => l === "beep");
    if (beeps.length !== 1) fail(`the snowman gave ${beeps.length} beeps, not 1`);
    await context.close();
  }
  console.log(`ok: typed and inserted "${NAME}" into QLX4.INI, at 1920 x 1080 and 500 x 400; ` +
              `a second tab took over; the end pages showed status 0`);
} finally {
  await browser.close();
  for (const child of children) child.kill("SIGTERM");
}
if (process.env.QUILLEX_BROWSER_KEEP) console.log(`screenshots kept in ${work}`);
else fs.rmSync(work, { recursive: true, force: true });
