#include "display/browser_page.h"

namespace display {

namespace {

// @TOKEN@, @WIDTH@ and @HEIGHT@ are filled in; the token is hex, so it needs no escaping.
constexpr std::string_view kPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Quillex</title>
<style>
html, body { margin: 0; height: 100%; background: #1f2a33; color: #e8e8e8;
  font: 14px system-ui, sans-serif; }
body { display: flex; flex-direction: column; align-items: center; justify-content: center; }
canvas { display: block; outline: none; cursor: none;
  image-rendering: crisp-edges; image-rendering: pixelated; }
canvas.ended { opacity: 0.45; cursor: default; }
#status { min-height: 1.5em; margin-top: 6px; }
</style>
</head>
<body>
<canvas id="screen" width="@WIDTH@" height="@HEIGHT@" tabindex="0"></canvas>
<div id="status" role="status">Connecting&hellip;</div>
<script>
"use strict";
(() => {
  const TOKEN = "@TOKEN@";
  const W = @WIDTH@, H = @HEIGHT@;
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const context = canvas.getContext("2d");
  let over = false;

  // A whole factor of device pixels, so that every screen pixel stays a crisp square.
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / W,
                          (window.innerHeight - 30) * ratio / H);
    const scale = Math.max(1, Math.floor(room));
    canvas.style.width = (W * scale / ratio) + "px";
    canvas.style.height = (H * scale / ratio) + "px";
  }
  window.addEventListener("resize", fit);
  fit();

  function end(text) {
    over = true;
    status.textContent = text;
    canvas.classList.add("ended");
  }

  // ---- Frames: one request waits until the screen differs from the one shown ----
  const nextPaint = () => new Promise(resolve => requestAnimationFrame(resolve));
  async function frames() {
    let shown = 0;
    while (!over) {
      let response;
      try {
        response = await fetch("frame?token=" + TOKEN + "&after=" + shown,
                               { cache: "no-store" });
      } catch (e) {
        end("The session can no longer be reached.");
        return;
      }
      if (response.status === 403) {
        end("This address is not valid for the session.");
        return;
      }
      if (response.status === 200) {
        shown = Number(response.headers.get("X-Frame")) || shown;
        const picture = await createImageBitmap(await response.blob());
        context.drawImage(picture, 0, 0);
        picture.close();
        if (status.textContent.startsWith("Connecting")) status.textContent = "";
      }
      if (response.headers.get("X-Session") === "ended") {
        end("The session has ended. You can close this page.");
        return;
      }
      await nextPaint(); // no faster than the display shows them
    }
  }

  // ---- Input: sent in order, one request at a time; moves in a row become the last ----
  const queue = [];
  let sending = false;
  function send(line) {
    if (over) return;
    if (line.startsWith("move ") && queue.length && queue[queue.length - 1].startsWith("move "))
      queue[queue.length - 1] = line;
    else
      queue.push(line);
    flush();
  }
  async function flush() {
    if (sending || !queue.length) return;
    sending = true;
    const body = queue.splice(0, queue.length).join("\n");
    try {
      await fetch("input?token=" + TOKEN,
                  { method: "POST", body: body, headers: { "Content-Type": "text/plain" } });
    } catch (e) {
      // The frame request reports a lost session.
    }
    sending = false;
    flush();
  }

  function mods(e) {
    const altGraph = e.getModifierState && e.getModifierState("AltGraph");
    return (e.shiftKey ? 1 : 0) + (e.ctrlKey && !altGraph ? 2 : 0) +
           (e.altKey && !altGraph ? 4 : 0);
  }

  // ---- Mouse, in screen pixels ----
  function at(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) * W / box.width);
    const y = Math.floor((e.clientY - box.top) * H / box.height);
    return Math.min(W - 1, Math.max(0, x)) + " " + Math.min(H - 1, Math.max(0, y));
  }
  let held = 0; // buttons pressed on the canvas, so that a drag outside it still ends
  canvas.addEventListener("mousedown", e => {
    if (e.button !== 0 && e.button !== 2) return;
    e.preventDefault();
    canvas.focus();
    held |= 1 << e.button;
    // Presses and releases with their time; the session decides what a double click is.
    send("down " + at(e) + " " + e.button + " " + mods(e) + " " + Math.round(e.timeStamp));
  });
  window.addEventListener("mouseup", e => {
    if (!(held & (1 << e.button))) return;
    held &= ~(1 << e.button);
    send("up " + at(e) + " " + e.button + " " + mods(e) + " " + Math.round(e.timeStamp));
  });
  window.addEventListener("mousemove", e => {
    if (e.target === canvas || held) send("move " + at(e) + " " + mods(e));
  });
  canvas.addEventListener("contextmenu", e => e.preventDefault());

  // ---- Keyboard, as Windows virtual keys ----
  const NAMED = {
    Backspace: 0x08, Tab: 0x09, Enter: 0x0D, NumpadEnter: 0x0D, ShiftLeft: 0x10,
    ShiftRight: 0x10, ControlLeft: 0x11, ControlRight: 0x11, AltLeft: 0x12, AltRight: 0x12,
    Pause: 0x13, CapsLock: 0x14, Escape: 0x1B, Space: 0x20, PageUp: 0x21, PageDown: 0x22,
    End: 0x23, Home: 0x24, ArrowLeft: 0x25, ArrowUp: 0x26, ArrowRight: 0x27,
    ArrowDown: 0x28, Insert: 0x2D, Delete: 0x2E, NumpadMultiply: 0x6A, NumpadAdd: 0x6B,
    NumpadSubtract: 0x6D, NumpadDecimal: 0x6E, NumpadDivide: 0x6F, NumLock: 0x90,
    ScrollLock: 0x91, Semicolon: 0xBA, Equal: 0xBB, Comma: 0xBC, Minus: 0xBD, Period: 0xBE,
    Slash: 0xBF, Backquote: 0xC0, BracketLeft: 0xDB, Backslash: 0xDC, BracketRight: 0xDD,
    Quote: 0xDE, IntlBackslash: 0xE2
  };
  function virtualKey(e) {
    // A letter key is named by the letter it types, so mnemonics follow the user's layout.
    if (e.key.length === 1 && /[a-z]/i.test(e.key)) return e.key.toUpperCase().charCodeAt(0);
    let m = /^Key([A-Z])$/.exec(e.code);
    if (m) return m[1].charCodeAt(0);
    if ((m = /^Digit([0-9])$/.exec(e.code))) return 0x30 + Number(m[1]);
    if ((m = /^Numpad([0-9])$/.exec(e.code))) return 0x60 + Number(m[1]);
    if ((m = /^F([0-9]{1,2})$/.exec(e.code)) && m[1] >= 1 && m[1] <= 12)
      return 0x6F + Number(m[1]);
    return NAMED[e.code] || 0;
  }
  const down = new Map(); // code -> virtual key, to let go of them when the page loses focus
  window.addEventListener("keydown", e => {
    if (over || e.key === "Dead" || e.isComposing) return;
    const vk = virtualKey(e);
    const chars = [...e.key];
    const printable = chars.length === 1 && !(mods(e) & 6);
    if (!vk && !printable) return;
    e.preventDefault();
    down.set(e.code, vk);
    send("keydown " + vk + " " + mods(e) + " " +
         (printable ? chars[0].codePointAt(0) : 0));
  });
  window.addEventListener("keyup", e => {
    const vk = down.get(e.code);
    if (vk === undefined) return;
    e.preventDefault();
    down.delete(e.code);
    if (vk) send("keyup " + vk + " " + mods(e));
  });
  window.addEventListener("blur", () => {
    for (const vk of down.values()) if (vk) send("keyup " + vk + " 0");
    down.clear();
  });

  frames();
  canvas.focus();
})();
</script>
</body>
</html>
)PAGE";

void replace_all(std::string& text, std::string_view key, std::string_view value) {
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

} // namespace

std::string browser_page(std::string_view token, int width, int height) {
    std::string page(kPage);
    replace_all(page, "@TOKEN@", token);
    replace_all(page, "@WIDTH@", std::to_string(width));
    replace_all(page, "@HEIGHT@", std::to_string(height));
    return page;
}

} // namespace display
