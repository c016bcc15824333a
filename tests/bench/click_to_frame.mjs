// Click-to-frame in the browser page: headless Chromium plays `quillex run controls` and
// clicks two list items in turn; each click is timed from the page's mousedown to the first
// frame the page draws after it. Run through scripts/bench (or tests/bench/click-to-frame),
// which finds node, chromium and the browser test's playwright-core.
//   QUILLEX   the launcher            CHROMIUM   the browser
//   CLICKS    how many clicks (default 60)
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const here = path.dirname(new URL(import.meta.url).pathname);
const require = createRequire(path.join(here, "../browser/package.json"));
const { chromium } = require("playwright-core");

const quillex = process.env.QUILLEX;
const clicks = Number(process.env.CLICKS || 60);
const work = fs.mkdtempSync(path.join(os.tmpdir(), "quillex-click-bench-"));

// The two list items of the controls sample's "Places" list, in screen pixels.
const items = [{ x: 300, y: 93 }, { x: 300, y: 106 }];

function startSession() {
  return new Promise((resolve, reject) => {
    const child = spawn(quillex, ["run", "controls", "--display", "browser", "--no-progman",
                                  "--machine", path.join(work, "machine")],
                        { stdio: ["ignore", "ignore", "pipe"] });
    let err = "";
    child.stderr.on("data", d => {
      err += d;
      const m = /http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]{32}/.exec(err);
      if (m) resolve({ child, address: m[0] });
    });
    child.on("exit", code => reject(new Error(`quillex ended (${code}):\n${err}`)));
  });
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

const session = await startSession();
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM,
  headless: true,
  args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
         "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
  // Every picture the page draws on its canvas, with its time.
  await page.addInitScript(() => {
    window.draws = [];
    const draw = CanvasRenderingContext2D.prototype.drawImage;
    CanvasRenderingContext2D.prototype.drawImage = function (...args) {
      const result = draw.apply(this, args);
      window.draws.push(performance.now());
      return result;
    };
    window.addEventListener("mousedown", () => { window.pressed = performance.now(); }, true);
  });
  await page.goto(session.address);
  const drawn = () => page.evaluate(() => window.draws.length);
  for (let end = Date.now() + 30000; (await drawn()) === 0;) {
    if (Date.now() > end) throw new Error("no frame within 30 s");
    await sleep(50);
  }
  const canvas = page.locator("#screen");
  const size = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return [c.width, c.height];
  });
  const times = [];
  for (let i = 0; i < clicks; ++i) {
    const box = await canvas.boundingBox();
    const item = items[i % 2];
    await page.mouse.move(box.x + (item.x + 0.5) * box.width / size[0],
                          box.y + (item.y + 0.5) * box.height / size[1]);
    // Quiet first: the move's own frames are not the click's.
    for (let before = -1, now = await drawn(); before !== now; now = await drawn()) {
      before = now;
      await sleep(150);
    }
    await page.mouse.down();
    await page.mouse.up();
    const took = await page.evaluate(() => new Promise((resolve, reject) => {
      const give_up = performance.now() + 5000;
      const look = () => {
        const after = window.draws.find(t => t > window.pressed);
        if (after !== undefined) resolve(after - window.pressed);
        else if (performance.now() > give_up) reject(new Error("no frame after the click"));
        else setTimeout(look, 1);
      };
      look();
    }));
    times.push(took);
  }
  times.sort((a, b) => a - b);
  const at = q => times[Math.min(times.length - 1, Math.floor(q * times.length))];
  const ms = v => v.toFixed(1);
  console.log(`click to frame, browser page, ${times.length} clicks: median ${ms(at(0.5))} ms, ` +
              `90th percentile ${ms(at(0.9))} ms, fastest ${ms(times[0])} ms, ` +
              `slowest ${ms(times[times.length - 1])} ms`);
} finally {
  await browser.close();
  session.child.kill("SIGTERM");
  fs.rmSync(work, { recursive: true, force: true });
}
