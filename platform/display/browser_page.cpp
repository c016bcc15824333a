/*
 * Builds the HTML that a browser loads to show and drive a session, and the plain page for an
 * address whose token is refused. browser_page copies a constant text and fills in the token and
 * the screen size. Once loaded, the script in it opens a socket: binary messages are pictures
 * drawn on the canvas, text messages are JSON news, and mouse, keys and pastes go back as text
 * while this page drives. The functions keep no state between calls; the page itself remembers
 * what is held down, what waits to be sent and whether the session is over.
 */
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
html, body { margin: 0; height: 100%; overflow: hidden; background: #1f2a33; color: #e8e8e8;
  font: 14px system-ui, sans-serif; }
#stage { position: fixed; inset: 0; display: flex; align-items: center;
  justify-content: center; }
canvas { display: block; outline: none; cursor: none; }
canvas.whole { image-rendering: crisp-edges; image-rendering: pixelated; }
canvas.dim { opacity: 0.45; cursor: default; }
canvas.beep { outline: 3px solid #f0c040; }
#keys { position: fixed; left: 0; top: 0; width: 1px; height: 1px; opacity: 0; border: 0;
  padding: 0; margin: 0; resize: none; overflow: hidden; caret-color: transparent; }
.bar { position: fixed; left: 50%; transform: translateX(-50%); max-width: 92%;
  box-sizing: border-box; padding: 6px 12px; border-radius: 6px;
  background: rgba(20, 28, 34, 0.92); box-shadow: 0 2px 8px rgba(0, 0, 0, 0.5); }
#notice { top: 8px; display: flex; gap: 12px; align-items: center; }
#status { bottom: 8px; }
#status:empty { display: none; }
#copybar { bottom: 48px; display: flex; gap: 12px; align-items: center; }
#ended { top: 50%; transform: translate(-50%, -50%); padding: 16px 24px; text-align: center; }
#ended h1 { font-size: 18px; margin: 0 0 8px; }
#ended p { margin: 4px 0; }
button { font: inherit; padding: 3px 12px; }
[hidden] { display: none !important; }
</style>
</head>
<body>
<div id="stage"><canvas id="screen" width="@WIDTH@" height="@HEIGHT@"></canvas></div>
<textarea id="keys" aria-label="The session's keyboard" autocomplete="off" autocapitalize="off"
  autocorrect="off" spellcheck="false"></textarea>
<div id="notice" class="bar" role="alert" hidden><span id="notice-text"></span>
  <button id="takeover" type="button">Take over</button></div>
<div id="copybar" class="bar" hidden><span>The session copied text.</span>
  <button id="copy" type="button">Copy it here too</button></div>
<div id="ended" class="bar" role="alert" hidden><h1>The session has ended</h1>
  <p id="ended-summary"></p><p>quillex ended with exit status <b id="ended-status"></b>.</p>
  <p>You can close this page.</p></div>
<div id="status" class="bar" role="status">Connecting&hellip;</div>
<script>
"use strict";
(() => {
  const TOKEN = "@TOKEN@";
  const W = @WIDTH@, H = @HEIGHT@;
  const $ = id => document.getElementById(id);
  const canvas = $("screen"), keys = $("keys"), status = $("status");
  const context = canvas.getContext("2d");
  let socket = null;
  let driving = false;
  let over = false;

  // ---- Fit: whole factors of device pixels while the screen fits, so that every pixel stays
  // a crisp square; a smooth downscale when it does not fit even once ----
  function fit() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth * ratio / W, window.innerHeight * ratio / H);
    const scale = room >= 1 ? Math.floor(room) : room;
    canvas.classList.toggle("whole", room >= 1);
    canvas.style.width = (Math.floor(W * scale) / ratio) + "px";
    canvas.style.height = (Math.floor(H * scale) / ratio) + "px";
  }
  window.addEventListener("resize", fit);
  // A zoom or a move to another monitor changes the ratio without resizing the viewport.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener("change", () => { fit(); watchRatio(); }, { once: true });
  })();
  fit();

  function say(text) { status.textContent = text; }
  function notice(text) {
    $("notice").hidden = !text;
    $("notice-text").textContent = text || "";
  }

  // ---- Frames: each message draws the rectangle that changed, in order ----
  let drawing = Promise.resolve();
  function draw(buffer) {
    const place = new DataView(buffer, 0, 4);
    const x = place.getUint16(0, true), y = place.getUint16(2, true);
    const picture = new Blob([new Uint8Array(buffer, 4)], { type: "image/png" });
    drawing = drawing.then(async () => {
      const bitmap = await createImageBitmap(picture);
      context.drawImage(bitmap, x, y);
      bitmap.close();
      if (status.textContent.startsWith("Connecting")) say("");
    }).catch(() => {});
  }

  // ---- What the session says ----
  let audio = null;
  function beep() {
    canvas.classList.add("beep");
    setTimeout(() => canvas.classList.remove("beep"), 150);
    if (!audio) return;
    const tone = audio.createOscillator(), gain = audio.createGain();
    tone.type = "square";
    tone.frequency.value = 880;
    gain.gain.value = 0.05;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  }
  function hearing() { // sound may start only after the person has done something here
    if (!audio && window.AudioContext) audio = new AudioContext();
    if (audio && audio.state === "suspended") audio.resume();
  }

  let copied = "";
  function offer(text) {
    copied = text;
    const bar = $("copybar");
    if (document.hasFocus() && navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).then(() => { bar.hidden = true; },
                                               () => { bar.hidden = false; });
    else
      bar.hidden = false;
  }
  $("copy").addEventListener("click", () => {
    $("copybar").hidden = true;
    const fallback = () => { // the old way, for a browser without the clipboard API
      keys.value = copied;
      keys.select();
      document.execCommand("copy");
      keys.value = "";
    };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(copied).catch(fallback);
    else
      fallback();
    keys.focus();
  });

  function role(news) {
    driving = news.role === "driving";
    canvas.classList.toggle("dim", !driving || over);
    if (driving) notice("");
    else if (news.role === "taken")
      notice("Another page has taken over this session; this one only shows the screen now.");
    else if (news.driver)
      notice("Another page is driving this session; this one only shows the screen.");
    else
      notice("No page is driving this session now.");
    if (driving) keys.focus();
  }
  function ended(news) {
    over = true;
    driving = false;
    notice("");
    $("copybar").hidden = true;
    canvas.classList.add("dim");
    const summary = news.summary || "";
    $("ended-summary").textContent =
      summary && summary[0].toUpperCase() + summary.slice(1) + (/[.!?]$/.test(summary) ? "" : ".");
    $("ended-status").textContent = String(news.status);
    $("ended").hidden = false;
    say("The session has ended (exit status " + news.status + ").");
  }
  function hear(text) {
    const news = JSON.parse(text);
    if (news.role) role(news);
    if (news.beep) beep();
    if (typeof news.clipboard === "string") offer(news.clipboard);
    if (news.ended) ended(news);
  }
  $("takeover").addEventListener("click", () => {
    if (socket && socket.readyState === WebSocket.OPEN) socket.send("takeover");
  });

  // ---- The socket, and what to say when it goes ----
  function connect() {
    const ws = new WebSocket(`ws://${location.host}/ws?token=${TOKEN}`);
    ws.binaryType = "arraybuffer";
    ws.onopen = () => { socket = ws; };
    ws.onmessage = e => typeof e.data === "string" ? hear(e.data) : draw(e.data);
    ws.onclose = () => {
      socket = null;
      driving = false;
      if (!over) lost();
    };
  }
  // The server itself says whether this page's address still holds: a 403 means another
  // session has this port now, nothing at all that the session is gone.
  async function lost() {
    canvas.classList.add("dim");
    notice("");
    let answer = null;
    try { answer = await fetch(location.href, { cache: "no-store" }); } catch (e) {}
    if (answer && answer.status === 403) {
      say("This page belongs to a session that has ended; another one runs here now. " +
          "Its address is printed by the quillex command that started it.");
      return;
    }
    if (answer && answer.ok) {
      say("Connecting\u2026");
      setTimeout(connect, 500);
      return;
    }
    say("The session can no longer be reached: it was closed. Starting quillex again " +
        "prints a new address.");
    setTimeout(lost, 2000);
  }

  function send(line) {
    if (driving && !over && socket) socket.send(line);
  }

  function mods(e) {
    const altGraph = e.getModifierState && e.getModifierState("AltGraph");
    return (e.shiftKey ? 1 : 0) + (e.ctrlKey && !altGraph ? 2 : 0) +
           (e.altKey && !altGraph ? 4 : 0);
  }

  // ---- Mouse, in screen pixels, whatever the scale ----
  function at(e) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) * W / box.width);
    const y = Math.floor((e.clientY - box.top) * H / box.height);
    return Math.min(W - 1, Math.max(0, x)) + " " + Math.min(H - 1, Math.max(0, y));
  }
  let held = 0; // buttons pressed on the canvas, so that a drag outside it still ends
  canvas.addEventListener("mousedown", e => {
    e.preventDefault(); // the keyboard stays with the text field
    keys.focus();
    hearing();
    if (e.button !== 0 && e.button !== 2) return;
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

  // ---- Keyboard: keys that are not text as Windows virtual keys; text from the text
  // field's input events, so that input methods, dead keys, on-screen keyboards and
  // pasted-in characters arrive as the characters they are ----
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
  let typing = null;      // a key that types: its press waits for the character it gives
  let pasting = null;     // Ctrl+V or Shift+Insert: its press waits for the paste event

  function type(text) {
    for (const c of text) {
      const cp = c.codePointAt(0);
      if (cp < 0x20) continue; // line ends and tabs are keys, sent as such
      if (typing) {
        send("keydown " + typing.vk + " " + typing.mods + " " + cp);
        typing = null;
      } else {
        send("keydown 0 0 " + cp);
      }
    }
  }
  function release(code, mods) {
    const vk = down.get(code);
    if (vk === undefined) return;
    down.delete(code);
    if (typing && typing.code === code) typing = null;
    if (vk) send("keyup " + vk + " " + mods);
  }
  function pasted() {
    if (!pasting) return;
    send(pasting);
    pasting = null;
  }

  keys.addEventListener("keydown", e => {
    hearing();
    if (over || e.isComposing || e.keyCode === 229) return; // an input method has the key
    if (e.key === "Dead") return;                         // its character comes as text
    const vk = virtualKey(e);
    const m = mods(e);
    const paste = (vk === 0x56 && m === 2) || (vk === 0x2D && m === 1);
    if (paste) {
      // The browser fires the paste event after this one: the text goes to the session's
      // clipboard first, then the key that pastes it.
      down.set(e.code, vk);
      pasting = "keydown " + vk + " " + m + " 0";
      setTimeout(pasted, 0);
      return;
    }
    if ([...e.key].length === 1 && !(m & 6)) {
      down.set(e.code, vk);
      typing = { code: e.code, vk: vk, mods: m };
      return; // no preventDefault: the character comes in the input events that follow
    }
    if (!vk) return;
    e.preventDefault();
    down.set(e.code, vk);
    send("keydown " + vk + " " + m + " 0");
  });
  keys.addEventListener("keyup", e => {
    if (down.has(e.code)) e.preventDefault();
    release(e.code, mods(e));
  });
  keys.addEventListener("beforeinput", e => {
    if (e.isComposing || e.inputType === "insertCompositionText") return;
    if (e.inputType === "insertText" || e.inputType === "insertReplacementText")
      type(e.data || "");
    e.preventDefault(); // the field stays empty: deletions and line ends are keys
  });
  // Text that came without a cancellable beforeinput, and what an input method composed.
  keys.addEventListener("input", e => {
    if (e.isComposing) return;
    if (keys.value) type(keys.value);
    keys.value = "";
  });
  keys.addEventListener("compositionend", e => {
    type(e.data || "");
    keys.value = "";
  });
  keys.addEventListener("paste", e => {
    e.preventDefault();
    const text = e.clipboardData ? e.clipboardData.getData("text/plain") : "";
    if (text) send("paste\n" + text);
    pasted();
  });
  window.addEventListener("blur", () => {
    for (const code of [...down.keys()]) release(code, 0);
  });
  // A click anywhere else on the page gives the keyboard back to the session.
  document.addEventListener("mousedown", e => {
    if (e.target.tagName !== "BUTTON") setTimeout(() => keys.focus(), 0);
  });

  connect();
  keys.focus();
})();
</script>
</body>
</html>
)PAGE";

// Holds no markers to fill in, so PORT in its sample line reaches the reader as written. It needs
// no script and opens no socket. A page that was already open does not switch to this text when
// its session goes: its script fetches its own address again, and on status 403 it puts a message
// of its own in the status bar and stops trying. Any other failure makes it ask again after two
// seconds.
constexpr std::string_view kRefusedPage = R"PAGE(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>Quillex: not this session's address</title>
<style>
body { margin: 0 auto; max-width: 40em; padding: 2em; background: #1f2a33; color: #e8e8e8;
  font: 15px/1.5 system-ui, sans-serif; }
code { background: #2c3a45; padding: 1px 4px; border-radius: 3px; }
</style>
</head>
<body>
<h1>This address does not open the session</h1>
<p>The session on this port was asked for with a token it does not know. Either the address
was cut short or mistyped, or it belongs to a session that has ended: every quillex session
makes a new address when it starts, so an old one opens nothing.</p>
<p>The session's address is printed by the <code>quillex</code> command that started it, in
the terminal where it runs, in a line like this one:</p>
<p><code>quillex: the session is at http://127.0.0.1:PORT/?token=&hellip;</code></p>
<p>Open that address. If no session runs any more, start one again with <code>quillex</code>,
and it prints a new one.</p>
</body>
</html>
)PAGE";

// Changes text in place and leaves it alone when key does not occur. The key must not be empty: an
// empty one is found at every position, and with text growing by value each time the loop would
// never end. Neither view may point into text, whose characters move, and may be reallocated, as
// pieces of another length go in. The value is inserted as it is, without HTML or JavaScript
// escaping, so it must already suit the place where its marker stands.
void replace_all(std::string& text, std::string_view key, std::string_view value) {
    // The step runs after the replacement, so it looks on from the end of what was just inserted.
    // With "@WIDTH@" found at 100 and "640" put there, the next search starts at 103, the first
    // character after the number. A value that contained its own key would therefore be inserted
    // once and not expanded again; searching from the same position would find it for ever.
    for (size_t at = text.find(key); at != std::string::npos;
         at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
}

} // namespace

// The size must be the one that parse_browser_input is given, because the page reports the mouse
// in these pixels. Both numbers must be at least 1: the script divides by them to fit the canvas
// and clamps positions to one less. The page also relies on the form of what it receives. A binary
// message starts with x and y as 16-bit little-endian numbers, and the PNG follows from byte 4.
// Drawing is chained on one promise, so a small picture that decodes quickly cannot overtake an
// earlier large one, and a picture that fails to decode does not stop those after it.
std::string browser_page(std::string_view token, int width, int height) {
    // A copy, since kPage is constant and this call fills in its own values. The literal is raw,
    // so the script's escapes pass through untouched: its "paste\n" leaves here as a backslash and
    // an n, and becomes a line end when the browser runs it. Text added to the page may hold
    // quotes and backslashes freely, but not the sequence that closes the literal.
    std::string page(kPage);
    // Occurs once, as the script's TOKEN, which connect puts in the socket's query. Hex digits
    // contain no @, so the later passes cannot find a marker inside the token. After a lost socket
    // the script first fetches its own address, and if that succeeds it connects with this same
    // TOKEN half a second later. A page therefore keeps the token it was loaded with until it is
    // loaded anew.
    replace_all(page, "@TOKEN@", token);
    // Fills two places that must agree: the canvas's width in pixels and the script's W. The
    // script derives the displayed size from W. With W 640, 1500 device pixels across and enough
    // height, the room is 2.34, which is rounded down to a factor of 2: 1280 device pixels, or 640
    // CSS pixels at a device ratio of 2. With 512 device pixels the room is 0.8, which is used as
    // it is, with smoothing.
    replace_all(page, "@WIDTH@", std::to_string(width));
    // Again the canvas's attribute and the script's constant, here H. The script uses it to turn a
    // mouse position back into a screen row: with H 480 shown 960 CSS pixels high, a press 301
    // below the canvas's top gives 301 * 480 / 960 = 150.5, so row 150. A drag that ends below the
    // canvas is reported in row 479.
    replace_all(page, "@HEIGHT@", std::to_string(height));
    // The key lines this page sends must stay in step with parse_browser_input. Shift with the A
    // key is held back until its text arrives, then goes as "keydown 65 1 65"; a character with no
    // key waiting goes with key and modifiers 0. Ctrl+V sends the pasted text first and "keydown
    // 86 2 0" after it, and a zero timer sends that key if no paste event has done so. When the
    // window loses focus, held keys are let go at once, since their real release may go to another
    // window.
    return page;
}

// Takes no token and no size, so the text is the same whatever session runs, and it gives neither
// away to a browser that came with the wrong token. BrowserFrontEnd has a member of the same name
// that calls this function.
std::string refused_page() {
    // Copies the constant into a string that the caller owns. Nothing is replaced on the way, so a
    // marker added to kRefusedPage would show up in the browser as it is written.
    return std::string(kRefusedPage);
}

} // namespace display
