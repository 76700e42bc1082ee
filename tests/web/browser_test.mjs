// The browser test (browser_test.sh runs it): the page in headless Chromium
// at a 1280 x 1024 viewport, driven by puppeteer-core, served twice from
// 127.0.0.1: by a plain static server, where the page draws on one thread
// (cubic3d.js), and by the README's scripts/serve.py, which makes it
// cross-origin isolated, where it draws on several (cubic3d-mt.js). From
// both, steps 0 to 6, 8 and 9:
//
//   0. The page loaded the build for its server: on one thread, or (isolated)
//      on as many as the browser reports cores, 8 at most, their workers
//      started.
//   1. Picture 1 is drawn, the canvas shows it at 2x, letterboxed, equal to
//      the render tool's picture 1 pixel for pixel outside the time line;
//      no sound was made before the first key.
//   2. F12 downloads cubic3d-0001.png: the render tool's picture 1 in colour
//      indices (outside the time line), and what the canvas shows.
//   3. x rings the bell (Web Audio, now that a key has been pressed);
//      Alt+Enter and a double click on the picture go to full screen and
//      back, and picture 1 stays.
//   4. Enter: picture 2, with its end-of-picture beep; A erases all but the
//      volume (the render tool's --erase); D shows "Demo ein", D again
//      "Demo aus"; F12 downloads cubic3d-0002.png, equal to that screen.
//   5. Esc ends the program: the page says so; "Start again" starts it anew
//      and picture 1 is drawn again.
//   6. At 800 x 600 the line of keys wraps, every key on it shown whole.
//   7. Opened as a file, the page says that it needs a web server and names
//      one (python3 -m http.server), and offers no "Start again".
//   8. index.html?explore&picture=2: explore mode at picture 2 with its key
//      line and the status strip below the canvas; Right, Shift+Up and +
//      move and zoom the view (the strip's numbers follow), an unknown key
//      rings; S downloads cubic3d-views.toml, a picture file of the view,
//      whose render tool picture the canvas shows. The page's address then
//      holds that view, and opened in another tab it shows it exactly. P
//      plays Im b up and P stops it, Shift+P down and Space stops it: the
//      strip and the address say where, and the canvas shows that view.
//   9. A views file opened with the file picker: explore mode at its first
//      picture, N to the next; one dropped on the page likewise, and one of
//      pictures by each of the four orbit rules, N through them all.
//  10. J: the Julia panel beside the picture on the canvas, the render tool's
//      panel of the sample under the pointer, with both critical counts in
//      the strip; the pointer moves to another sample and the panel follows.
// From the plain server only (they do not depend on the threads):
//  11. The pointer: a click centres the view, a drag moves it, the wheel
//      zooms; then by touch a tap centres as the click did, a finger's drag
//      moves as the mouse's did, a pinch zooms in once; each time the canvas
//      shows the view of the page's address as the render tool draws it.
//  12. E in the picture cycle: explore mode at picture 1, with its key line,
//      its address and its strip, in full screen too; Esc comes back to the
//      cycle's key line, an address without a view and picture 1.
// It reports how long picture 1 took to draw (from the screen's opening to
// the end-of-picture beep, as the page marks them) on one thread and on
// several, beside the render tool's drawing time on one thread and on as
// many as the page's, the median of a few rounds that take them in turn;
// the figures are printed, never checked.
import {execFileSync, spawn, spawnSync} from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import process from "node:process";

import puppeteer from "puppeteer-core";

const [PAGE, RENDER, IMG] = process.argv.slice(2);
// The source tree, for its example picture files.
const SOURCE = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";
const WORK = fs.mkdtempSync(path.join(os.tmpdir(), "cubic3d-web-"));
const BOTTOM = "0,471,640,8";  // the time line's row: its time differs
// The most threads the page draws on (index.html).
const THREADS_MOST = 8;
let ok = false;
let where = "";  // the server of the steps, for their lines

function step(text) {
    console.log("-- " + (where ? where + ": " : "") + text);
}

function fail(text) {
    throw new Error(text);
}

// ---- The page, from 127.0.0.1 only ---------------------------------------

const TYPES = {".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm"};
const FILES = ["index.html", "cubic3d.js", "cubic3d.wasm", "cubic3d-mt.js", "cubic3d-mt.wasm",
               "cubic3d-mt.worker.js"];
// A plain static server of the page's files: no headers of its own, so
// the page is not cross-origin isolated there.
function servePlain() {
    return http.createServer((req, res) => {
        const name = new URL(req.url, "http://127.0.0.1").pathname.slice(1) || "index.html";
        if (!FILES.includes(name)) {
            res.writeHead(404);
            res.end();
            return;
        }
        fs.readFile(path.join(PAGE, name), (err, data) => {
            if (err) {
                res.writeHead(500);
                res.end();
                return;
            }
            res.writeHead(200, {"Content-Type": TYPES[path.extname(name)]});
            res.end(data);
        });
    });
}
// The isolated server is the one the README tells users to run, so that
// the headers it sends are the ones the page is tried with.
const SERVE = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "..", "scripts",
                        "serve.py");
let serving = null;  // scripts/serve.py, once started
async function serveIsolated() {
    serving = spawn("python3", [SERVE, PAGE, "--port", "0"], {stdio: ["ignore", "pipe", "pipe"]});
    let said = "";
    return new Promise((resolve, reject) => {
        serving.stdout.on("data", (d) => {
            said += d;
            const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(said);
            if (m) {
                resolve(Number(m[1]));
            }
        });
        serving.stderr.resume();
        serving.on("exit", (code) => reject(new Error(`scripts/serve.py ended (${code}): ${said}`)));
    });
}
const servers = {plain: servePlain(), isolated: null};
const ports = {};
const url = (kind) => `http://127.0.0.1:${ports[kind]}/`;

// ---- References from the render tool --------------------------------------

function img(...args) {
    return spawnSync(IMG, args, {encoding: "utf8"});
}

function references() {
    const r = path.join(WORK, "ref");
    fs.mkdirSync(r);
    const render = (out, ...args) =>
        execFileSync(RENDER, [...args, "--output", path.join(r, out)], {stdio: "ignore"});
    render("pic1.png", "--picture", "1");
    render("pic2.png", "--picture", "2");
    render("pic2-erased.png", "--picture", "2", "--erase");
    const draw = (base, out, ...ops) => {
        const d = img("draw", path.join(r, base), path.join(r, out), ...ops);
        if (d.status !== 0) {
            fail("c3e2eimg draw: " + d.stdout + d.stderr);
        }
    };
    draw("pic1.png", "zeit.png", "text", "10", "0", "471", "Zeit = ");
    draw("pic2-erased.png", "demo-ein.png", "text", "10", "0", "471", "Demo ein");
    draw("demo-ein.png", "demo-aus.png", "text", "0", "0", "471", "Demo ein", "text", "10", "0",
         "471", "Demo aus");
    return r;
}

// Drawing time of picture 1 on that many threads in ms, from the render
// tool's --stats.
function nativeMs(threads) {
    const out = execFileSync(RENDER, ["--picture", "1", "--threads", String(threads), "--stats",
                                      "--output", path.join(WORK, "native.png")],
                             {encoding: "utf8"});
    const m = /seconds: ([0-9.]+)/.exec(out);
    return m ? Number(m[1]) * 1000 : NaN;
}

// ---- The browser ---------------------------------------------------------

let shots = 0;

// Screenshots of the canvas until one agrees with ref (c3e2eimg compare).
async function waitScreen(page, what, ref, ...opts) {
    const canvas = await page.$("#canvas");
    const deadline = Date.now() + 30000;
    for (;;) {
        const shot = path.join(WORK, `shot-${++shots}.png`);
        await canvas.screenshot({path: shot});
        const c = img("compare", shot, ref, ...opts);
        if (c.status === 0) {
            return shot;
        }
        if (Date.now() > deadline) {
            fail(`${what}: the page never showed it (${shot}: ${c.stdout.trim()})`);
        }
        await new Promise((r) => setTimeout(r, 100));
    }
}

async function marks(page, name) {
    return page.evaluate((n) => performance.getEntriesByName(n).map((e) => e.startTime), name);
}

async function waitMarks(page, name, count) {
    await page.waitForFunction((n, c) => performance.getEntriesByName(n).length >= c,
                               {timeout: 30000}, name, count);
}

async function waitFile(file) {
    const deadline = Date.now() + 10000;
    while (!fs.existsSync(file) || fs.statSync(file).size === 0) {
        if (Date.now() > deadline) {
            fail(`${path.basename(file)} was not downloaded`);
        }
        await new Promise((r) => setTimeout(r, 50));
    }
    // Chromium renames the finished download into place.
    await new Promise((r) => setTimeout(r, 100));
}

// The strip's text ("" while it is hidden), and a wait until it starts with
// want (a string) or its last line (the message) does (want.message).
async function status(page) {
    return page.$eval("#status", (e) => (e.hidden ? "" : e.textContent));
}

async function waitStatus(page, what, want) {
    await page.waitForFunction((w) => {
        const e = document.getElementById("status");
        if (e.hidden) {
            return false;
        }
        const lines = e.textContent.split("\n").filter((l, i, all) => i < all.length - 1 || l);
        return typeof w == "string" ? e.textContent.startsWith(w)
                                    : lines.length == 4 && lines[3].startsWith(w.message);
    }, {timeout: 30000}, want).catch(async () => fail(`${what}: the strip says ${await status(page)}`));
}

// The page's point of framebuffer pixel (x, y): the canvas shows the
// picture at 2x, 1280 pixels wide and centred in its height.
async function pagePoint(page, x, y) {
    const r = await page.$eval("#canvas", (c) => {
        const b = c.getBoundingClientRect();
        return {left: b.left, top: b.top, height: b.height};
    });
    return {x: r.left + 2 * x + 1, y: r.top + (r.height - 960) / 2 + 2 * y + 1};
}

// The page's address once it has stayed the same for a while: the view
// after the last of a drag's moves, which come one by one.
async function settledHash(page) {
    let last = "";
    for (;;) {
        const now = new URL(page.url()).hash;
        if (now === last) {
            return now;
        }
        last = now;
        await new Promise((r) => setTimeout(r, 400));
    }
}

// The view in the page's address, as a picture file for the render tool,
// and the caption's number it names.
function addressFile(address, file) {
    const fragment = new URL(address).hash.slice(1);
    let picture = 0;
    const lines = ["[[picture]]"];
    for (const part of fragment.split("&")) {
        const [key, value] = [part.slice(0, part.indexOf("=")),
                              decodeURIComponent(part.slice(part.indexOf("=") + 1))];
        if (key === "picture") {
            picture = Number(value);
        } else {
            lines.push(`${key} = ${value}`);
        }
    }
    fs.writeFileSync(file, lines.join("\n") + "\n");
    return picture;
}

// The canvas shows the view of the page's address, as the render tool draws
// it (the caption apart: the tool's is Bild 1).
async function showsItsAddress(page, what, file) {
    await settledHash(page);
    addressFile(page.url(), file);
    const png = file.replace(/\.toml$/, ".png");
    execFileSync(RENDER, ["--pictures", file, "--picture", "1", "--output", png], {stdio: "ignore"});
    return waitScreen(page, what, png, "--scale", "2", "--mask", BOTTOM, "--mask", "0,0,64,8");
}

// What the page's Web Audio does, recorded from the start: contexts made,
// oscillators started (with their frequency) and frequencies set.
function recordSound() {
    window.c3sound = {contexts: 0, started: [], set: []};
    const Context = window.AudioContext;
    window.AudioContext = class extends Context {
        constructor(...args) {
            super(...args);
            window.c3sound.contexts++;
        }
    };
    const start = OscillatorNode.prototype.start;
    OscillatorNode.prototype.start = function(...args) {
        window.c3sound.started.push({type: this.type, hz: this.frequency.value});
        return start.apply(this, args);
    };
    const set = AudioParam.prototype.setValueAtTime;
    AudioParam.prototype.setValueAtTime = function(value, time) {
        window.c3sound.set.push(value);
        return set.call(this, value, time);
    };
}

async function sound(page) {
    return page.evaluate(() => window.c3sound);
}

// The page's build, once it has drawn: whether the page is cross-origin
// isolated, which of the program's scripts it loaded, how many threads it
// draws on, and how many of its workers run a thread (all of the drawing's
// but the calling one). On the plain server one thread and no workers; on
// the isolated one as many threads as the browser reports cores, at most
// THREADS_MOST. Returns the thread count.
async function checkBuild(page, kind) {
    const b = await page.evaluate(() => ({
        isolated: self.crossOriginIsolated,
        scripts: performance.getEntriesByType("resource").map((e) => new URL(e.name).pathname)
                     .filter((p) => /^\/cubic3d(-mt)?\.js$/.test(p)),
        cores: navigator.hardwareConcurrency,
        threads: Module.c3Threads,
        workers: typeof PThread == "undefined" ? 0 : PThread.runningWorkers.length,
    }));
    const isolated = kind === "isolated";
    const threads = isolated ? Math.min(b.cores, THREADS_MOST) : 1;
    const script = isolated ? "/cubic3d-mt.js" : "/cubic3d.js";
    if (b.isolated !== isolated || b.scripts.join() !== script || b.threads !== threads ||
        b.workers !== threads - 1) {
        fail(`the ${kind} server's page: ${JSON.stringify(b)}; wanted ${script} on ${threads} ` +
             "threads");
    }
    return threads;
}

async function run(browser, R, kind) {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.setViewport({width: 1280, height: 1024, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(recordSound);
    const dir = path.join(WORK, kind);
    fs.mkdirSync(dir);
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: dir});

    step("picture 1 at 2x, letterboxed in the canvas");
    await page.goto(url(kind));
    const firstMs = await drawnMs(page);
    const pic1 = await waitScreen(page, "picture 1", path.join(R, "pic1.png"), "--scale", "2",
                                  "--mask", BOTTOM);
    const threads = await checkBuild(page, kind);
    step(`drawn on ${threads} thread${threads > 1 ? "s" : ""}`);
    await waitScreen(page, "the time line of picture 1", path.join(R, "zeit.png"), "--region",
                     "0,471,56,8");
    if ((await sound(page)).contexts !== 0) {
        fail("the page made sound before the first key");
    }

    step("F12: cubic3d-0001.png");
    await page.keyboard.press("F12");
    const first = path.join(dir, "cubic3d-0001.png");
    await waitFile(first);
    let c = img("compare", first, path.join(R, "pic1.png"), "--indexed", "--mask", BOTTOM);
    if (c.status !== 0) {
        fail("cubic3d-0001.png is not picture 1 in colour indices: " + c.stdout);
    }
    c = img("compare", pic1, first);
    if (c.status !== 0) {
        fail("cubic3d-0001.png is not what the page shows: " + c.stdout);
    }

    step("x rings the bell");
    await page.keyboard.press("x");
    await page.waitForFunction(() => window.c3sound.started.some((o) => o.hz === 750),
                               {timeout: 5000}).catch(() => fail("x rang no bell"));

    step("Alt+Enter, and a double click on the picture: full screen and back");
    const fullScreen = async (what, want) => {
        await page.waitForFunction((w) => (document.fullscreenElement !== null) === w,
                                   {timeout: 5000}, want)
            .catch(() => fail(`${what}: the page is ${want ? "not " : ""}in full screen`));
    };
    const altEnter = async () => {
        await page.keyboard.down("Alt");
        await page.keyboard.press("Enter");
        await page.keyboard.up("Alt");
    };
    await altEnter();
    await fullScreen("Alt+Enter", true);
    await altEnter();
    await fullScreen("Alt+Enter again", false);
    await page.click("#canvas", {clickCount: 2});
    await fullScreen("a double click", true);
    await page.click("#canvas", {clickCount: 2});
    await fullScreen("another double click", false);
    // Alt+Enter is the page's, not the program's Enter.
    await waitScreen(page, "picture 1 after full screen", path.join(R, "pic1.png"), "--scale", "2",
                     "--mask", BOTTOM);

    step("Enter: picture 2, and its beep");
    await page.keyboard.press("Enter");
    await waitScreen(page, "picture 2", path.join(R, "pic2.png"), "--mask", BOTTOM);
    await waitMarks(page, "cubic3d tone", 2);
    await page.waitForFunction(() => window.c3sound.set.includes(440), {timeout: 5000})
        .catch(() => fail("no 440 Hz beep after picture 2"));

    step("A: everything but the volume erased");
    await page.keyboard.press("a");
    await waitScreen(page, "picture 2 erased", path.join(R, "pic2-erased.png"));

    step("D: Demo ein, D: Demo aus");
    await page.keyboard.press("d");
    await waitScreen(page, "the label Demo ein", path.join(R, "demo-ein.png"));
    await page.keyboard.press("d");
    await waitScreen(page, "the label Demo aus", path.join(R, "demo-aus.png"));

    step("F12 again: cubic3d-0002.png");
    await page.keyboard.press("F12");
    const second = path.join(dir, "cubic3d-0002.png");
    await waitFile(second);
    c = img("compare", second, path.join(R, "demo-aus.png"), "--indexed");
    if (c.status !== 0) {
        fail("cubic3d-0002.png is not the screen: " + c.stdout);
    }

    step("Esc ends the program; Start again");
    await page.keyboard.press("Escape");
    await page.waitForSelector("#ended.shown", {visible: true, timeout: 10000})
        .catch(() => fail("the page does not say that the program has ended"));
    const said = await page.$eval("#ended-text", (e) => e.textContent);
    if (said !== "cubic3d has ended.") {
        fail("after Esc the page says: " + said);
    }
    // What the program said, with nothing of the toolchain's among it.
    const console = await page.$eval("#ended-said", (e) => e.textContent);
    if (console.includes("Blocking on the main thread")) {
        fail("after Esc the page shows the toolchain's warning: " + console);
    }
    await Promise.all([page.waitForNavigation(), page.click("#again")]);
    await waitMarks(page, "cubic3d tone", 1);
    await waitScreen(page, "picture 1 after starting again", path.join(R, "pic1.png"),
                     "--scale", "2", "--mask", BOTTOM);
    await checkBuild(page, kind);
    if (errors.length > 0) {
        fail("errors on the page: " + errors.join("; "));
    }
    await page.close();
    return {threads, firstMs};
}

async function explore(browser, kind) {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    // Room for the picture at 2x above the status strip and the key line.
    await page.setViewport({width: 1280, height: 1120, deviceScaleFactor: 1});
    await page.evaluateOnNewDocument(recordSound);
    const dir = path.join(WORK, "explore-" + kind);
    fs.mkdirSync(dir);
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: dir});

    step("the key line links to explore mode");
    await page.goto(url(kind));
    const link = await page.$eval("#keys a", (a) => a.getAttribute("href"));
    if (link !== "?explore") {
        fail("the key line's link is " + link);
    }

    step("?explore&picture=2: picture 2, the explore keys and the status strip");
    await page.goto(url(kind) + "?explore&picture=2");
    await waitStatus(page, "picture 2", "Re a 1.25 to -1.25  Im a 1.25 to -1.25  Re b 1.25 to -1.25\n" +
                                 "Im b 1.37  steps 7-11");
    const keys = await page.$eval("#explore-keys", (e) => (e.hidden ? "" : e.textContent));
    if (!keys.includes("Shift") || !keys.includes("save the view") ||
        !(await page.$eval("#keys", (e) => e.hidden))) {
        fail("the key line in explore mode: " + keys);
    }
    await waitScreen(page, "picture 2", path.join(WORK, "ref", "pic2.png"), "--scale", "2", "--mask",
                     BOTTOM);

    step("Right, Shift+Up, +: the view moves and zooms; x rings");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.down("Shift");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.up("Shift");
    await page.keyboard.press("+");
    // Re a: 5120 units + 24 steps of 43 = 6152; zoomed in about the centre,
    // 6152 - 118.5 * 43 = 1056.5, and back 118.5 steps of 22 from there is
    // 3663.5, which the lattice through 6152 puts at 6152 - 113 * 22 = 3666
    // units. Im a: 5120 + 43 = 5163 and likewise 5163 - 113 * 22 = 2677.
    await waitStatus(page, "the moved view",
                     "Re a 0.895 to -0.355  Im a 0.6536 to -0.5964  Re b 0.643 to -0.607\n" +
                     "Im b 1.37  steps 7-11");
    await page.keyboard.press("q");
    await page.waitForFunction(() => window.c3sound.started.some((o) => o.hz === 750),
                               {timeout: 5000}).catch(() => fail("q rang no bell"));

    step("S: cubic3d-views.toml downloaded, the view the canvas shows");
    await page.keyboard.press("s");
    const views = path.join(dir, "cubic3d-views.toml");
    await waitFile(views);
    await waitStatus(page, "after S", "Re a");
    const said = await status(page);
    if (!said.includes("offered as a download: cubic3d-views.toml")) {
        fail("after S the strip says: " + said);
    }
    const text = fs.readFileSync(views, "utf8");
    if (!/^\[\[picture\]\]  # view saved .* from Bild 2 of the built-in pictures$/m.test(text)) {
        fail("the downloaded views file: " + text);
    }
    const view = path.join(dir, "view.png");
    execFileSync(RENDER, ["--pictures", views, "--picture", "1", "--output", view],
                 {stdio: "ignore"});
    // The caption apart: the view is Bild 2 here, picture 1 of its file.
    const shot = await waitScreen(page, "the saved view", view, "--scale", "2", "--mask", BOTTOM,
                                  "--mask", "0,0,48,8");

    step("the address carries the view; opened elsewhere, it shows that view exactly");
    addressFile(page.url(), path.join(dir, "address.toml"));
    if (fs.readFileSync(path.join(dir, "address.toml"), "utf8").split("\n").filter((l) => l)
            .some((l) => l !== "[[picture]]" && !text.includes("\n" + l))) {
        fail("the address " + page.url() + " is not the view S saved:\n" + text);
    }
    const shared = await browser.newPage();
    await shared.setViewport({width: 1280, height: 1120, deviceScaleFactor: 1});
    await shared.goto(page.url());
    await waitStatus(shared, "the shared view", "Re a 0.895 to -0.355");
    await waitScreen(shared, "the shared view, caption and all", shot, "--mask", BOTTOM);
    await shared.close();

    step("P plays Im b, the address following; P stops it, Shift+P and Space likewise down");
    await play(page, "p", "forward", "p", 1.37, path.join(dir, "up.toml"));
    await play(page, "P", "backward", " ", await imB(page), path.join(dir, "down.toml"));
    await checkBuild(page, kind);
    if (errors.length > 0) {
        fail("errors on the page: " + errors.join("; "));
    }
    await page.close();
}

// Im b in the page's address.
async function imB(page) {
    return Number(decodeURIComponent(/&im_b=([^&]*)/.exec(page.url())[1]));
}

// A play started by key: the strip says what plays, and once Im b has left
// from, stop stops the play; the strip then says where, the address has
// that Im b, beyond from the play's way, and the canvas shows the address's
// view.
async function play(page, key, way, stop, from, file) {
    await page.keyboard.press(key);
    await page.waitForFunction((w, f) => {
        const m = /Im b playing (\w+): (\S+)$/m.exec(document.getElementById("status").textContent);
        return m && m[1] === w && Math.round(Number(m[2]) * 4096) !== Math.round(f * 4096);
    }, {timeout: 30000}, way, from).catch(async () => fail(`${key}: the strip says ${await status(page)}`));
    await page.keyboard.press(stop);
    await waitStatus(page, "the stopped play", {message: "Im b stopped at "});
    const at = Number(/Im b stopped at (\S+)$/m.exec(await status(page))[1]);
    // The strip's shortest decimal and the address's exact one, as units.
    await page.waitForFunction((b) => {
        const m = /&im_b=([^&]*)/.exec(location.hash);
        return m && Math.round(Number(decodeURIComponent(m[1])) * 4096) === Math.round(b * 4096);
    }, {timeout: 10000}, at).catch(() => fail(`the play stopped at Im b ${at}, the address says ${page.url()}`));
    const units = (x) => Math.round(x * 4096);
    if (way === "forward" ? !(units(at) > units(from)) : !(units(at) < units(from))) {
        fail(`${key} played Im b from ${from} to ${at}`);
    }
    await showsItsAddress(page, "the view the play stopped at", file);
}

// The pointer in explore mode: the mouse's click, drag and wheel, and then
// the same by touch (tap, drag, pinch); after each, the canvas shows the
// view of the page's address as the render tool draws it.
async function pointer(browser, kind) {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.setViewport({width: 1280, height: 1120, deviceScaleFactor: 1, hasTouch: true});
    const dir = path.join(WORK, "pointer-" + kind);
    fs.mkdirSync(dir);

    step("the mouse: a click centres the view, a drag moves it, the wheel zooms");
    await page.goto(url(kind) + "?explore&picture=2");
    await waitStatus(page, "picture 2", "Re a 1.25 to -1.25");
    // Framebuffer pixel (280, 240) shows a point of picture 2.
    const p = await pagePoint(page, 280, 240);
    await page.mouse.click(p.x, p.y);
    await waitStatus(page, "the click", {message: "centred on "});
    // The address follows the view a moment later (at most every 100 ms).
    const clicked = await settledHash(page);
    // 40 and 8 pixels of the page, 20 and 4 of the framebuffer.
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    for (let i = 1; i <= 4; ++i) {
        await page.mouse.move(p.x + 10 * i, p.y + 2 * i);
    }
    await page.mouse.up();
    await waitStatus(page, "the drag", {message: "dragged: "});
    const dragged = await settledHash(page);
    if (dragged === clicked) {
        fail("the drag left the address as it was: " + dragged);
    }
    await page.mouse.wheel({deltaY: -100});
    await waitStatus(page, "the wheel", {message: "zoom in"});
    await showsItsAddress(page, "the view after a click, a drag and the wheel",
                          path.join(dir, "mouse.toml"));

    step("touch: a tap centres as a click does, a finger's drag moves, a pinch zooms");
    const cdp = await page.createCDPSession();
    const touch = (type, touchPoints) => cdp.send("Input.dispatchTouchEvent", {type, touchPoints});
    await page.goto(url(kind) + "?explore&picture=2&touch");
    await waitStatus(page, "picture 2 again", "Re a 1.25 to -1.25");
    await touch("touchStart", [{x: p.x, y: p.y}]);
    await touch("touchEnd", []);
    await waitStatus(page, "the tap", {message: "centred on "});
    if (await settledHash(page) !== clicked) {
        fail(`the tap gave ${page.url()}, the click ${clicked}`);
    }
    await touch("touchStart", [{x: p.x, y: p.y}]);
    for (let i = 1; i <= 4; ++i) {
        await touch("touchMove", [{x: p.x + 10 * i, y: p.y + 2 * i}]);
    }
    await touch("touchEnd", []);
    await waitStatus(page, "the finger's drag", {message: "dragged: "});
    await page.waitForFunction((h) => location.hash === h, {timeout: 10000}, dragged)
        .catch(() => fail(`the finger's drag gave ${page.url()}, the mouse's ${dragged}`));
    // The fingers from 40 to 70 pixels apart: one step of 1.5 times.
    const c = await pagePoint(page, 320, 240);
    await touch("touchStart", [{x: c.x - 20, y: c.y, id: 1}, {x: c.x + 20, y: c.y, id: 2}]);
    for (const d of [25, 30, 35]) {
        await touch("touchMove", [{x: c.x - d, y: c.y, id: 1}, {x: c.x + d, y: c.y, id: 2}]);
    }
    await touch("touchEnd", []);
    await waitStatus(page, "the pinch", {message: "zoom in"});
    const edge = /&edge=([^&]*)/.exec(await settledHash(page));
    if (!edge || edge[1] !== "1.25") {
        fail("the pinch zoomed to " + page.url());
    }
    await showsItsAddress(page, "the view after a tap, a drag and a pinch",
                          path.join(dir, "touch.toml"));
    if (errors.length > 0) {
        fail("errors on the page: " + errors.join("; "));
    }
    await page.close();
}

// J in explore mode: the Julia panel beside the picture, following the
// pointer. The canvas lays out picture and panel as one (c3e2eimg layout).
async function julia(browser, kind) {
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    await page.setViewport({width: 1800, height: 1000, deviceScaleFactor: 1});
    const dir = path.join(WORK, "julia-" + kind);
    fs.mkdirSync(dir);
    const views = path.join(dir, "seven.toml");
    fs.writeFileSync(views, execFileSync(RENDER, ["--list-pictures"], {encoding: "utf8"}));

    step("J: the Julia panel beside the picture follows the pointer");
    await page.goto(url(kind) + "?explore&picture=1");
    await waitStatus(page, "picture 1", "Re a -1.25 to 1.25");
    await page.keyboard.press("j");
    // The strip gains its Julia line, and the canvas's room changes with it:
    // the canvas is measured once the line is there.
    await page.waitForFunction(
        () => document.getElementById("status").textContent.includes("\nJulia set"),
        {timeout: 30000}).catch(async () => fail(`J: the strip says ${await status(page)}`));
    // The canvas's own pixels (one a CSS pixel here), which the program lays
    // out.
    const box = await page.$eval("#canvas", (c) => {
        const b = c.getBoundingClientRect();
        return {left: b.left, top: b.top, width: c.width, height: c.height};
    });
    const layout = img("layout", String(box.width), String(box.height), "0", "fill")
                       .stdout.trim().split(" ").map(Number);
    const [px, py, pw] = [layout[1], layout[2], layout[3]];
    const panelRect = layout.slice(6, 10).join(",");
    const canvas = await page.$("#canvas");
    const follows = async (what, x, y) => {
        const s = img("sample", views, "1", String(x), String(y));
        if (s.status !== 0) {
            fail(`${what}: no sample at ${x} ${y}: ${s.stderr}`);
        }
        const sample = s.stdout.trim();
        const ref = path.join(dir, `julia-${x}-${y}.png`);
        execFileSync(RENDER, ["--picture", "1", "--julia", sample, "--size", "480x480",
                              "--output", ref], {stdio: "ignore"});
        // The first whole page pixel in framebuffer pixel (x, y): the page's
        // mouse events count whole pixels.
        const k = pw / 640;
        await page.mouse.move(Math.ceil(box.left + px + x * k), Math.ceil(box.top + py + y * k));
        const deadline = Date.now() + 30000;
        for (;;) {
            const shot = path.join(dir, `shot-${++shots}.png`);
            await canvas.screenshot({path: shot});
            const c = img("panel", shot, ref, panelRect);
            if (c.status === 0) {
                break;
            }
            if (Date.now() > deadline) {
                fail(`${what}: the canvas never showed the panel of ${sample} (${shot}: ` +
                     `${c.stdout.trim()})`);
            }
            await new Promise((r) => setTimeout(r, 100));
        }
        const lines = (await status(page)).split("\n");
        if (!lines.some((l) => /^Julia set {2}from -a: .* {2}from \+a: /.test(l))) {
            fail(`${what}: the strip has no line of the critical counts: ${lines.join(" | ")}`);
        }
        return ref;
    };
    const p = img("point", views, "1").stdout.trim().split(" ").map(Number);
    const first = await follows("the sample under the pointer", p[0], p[1]);
    let q = null;
    for (const d of [30, -30, 60, -60]) {
        if (img("sample", views, "1", String(p[0] + d), String(p[1] + 10)).status === 0) {
            q = [p[0] + d, p[1] + 10];
            break;
        }
    }
    if (!q) {
        fail("no second point of picture 1 near " + p.join(" "));
    }
    const second = await follows("the panel followed the pointer", q[0], q[1]);
    if (fs.readFileSync(first).equals(fs.readFileSync(second))) {
        fail("the two samples have the same panel");
    }
    if (errors.length > 0) {
        fail("errors on the page: " + errors.join("; "));
    }
    await page.close();
}

// A views file opened in the page, by the file picker and by dropping it:
// explore mode at its first picture, N to the next.
async function viewsFile(browser, R, kind) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 1120, deviceScaleFactor: 1});
    step("a views file by the file picker: its first picture, N the next");
    const seven = path.join(WORK, "seven.toml");
    if (!fs.existsSync(seven)) {
        fs.writeFileSync(seven, execFileSync(RENDER, ["--list-pictures"]));
    }
    await page.goto(url(kind));
    const input = await page.$("#open-views");
    await Promise.all([page.waitForNavigation(), input.uploadFile(seven)]);
    await waitStatus(page, "picture 1 of the file", "Re a -1.25 to 1.25  Im a -1.25 to 1.25");
    await page.keyboard.press("n");
    await waitStatus(page, "N", {message: "Bild 2 of 7"});
    await waitScreen(page, "picture 2 of the file", path.join(R, "pic2.png"), "--scale", "2",
                     "--mask", BOTTOM);

    step("a views file dropped on the page");
    const band = path.join(SOURCE, "examples", "deep_band.toml");
    const png = path.join(WORK, "deep_band-" + kind + ".png");
    execFileSync(RENDER, ["--pictures", band, "--picture", "1", "--output", png], {stdio: "ignore"});
    await Promise.all([page.waitForNavigation(), page.evaluate((text) => {
        const dt = new DataTransfer();
        dt.items.add(new File([text], "deep band.toml"));
        document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true,
                                                      cancelable: true}));
    }, fs.readFileSync(band, "utf8"))]);
    await waitScreen(page, "the dropped file's first picture", png, "--scale", "2", "--mask",
                     BOTTOM);

    step("the deep views at 32 and 64 bits dropped on the page, N from one to the other");
    const deep = path.join(WORK, "deep-" + kind + ".toml");
    fs.writeFileSync(deep, ["deep_32.toml", "deep_64.toml"].map(
                               (f) => fs.readFileSync(path.join(SOURCE, "examples", f), "utf8"))
                               .join("\n"));
    const deepPng = (n) => {
        const out = path.join(WORK, `deep${n}-${kind}.png`);
        execFileSync(RENDER, ["--pictures", deep, "--picture", String(n), "--output", out],
                     {stdio: "ignore"});
        return out;
    };
    await Promise.all([page.waitForNavigation(), page.evaluate((text) => {
        const dt = new DataTransfer();
        dt.items.add(new File([text], "deep.toml"));
        document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true,
                                                      cancelable: true}));
    }, fs.readFileSync(deep, "utf8"))]);
    await waitScreen(page, "the 32-bit view", deepPng(1), "--scale", "2", "--mask", BOTTOM);
    await page.keyboard.press("n");
    await waitScreen(page, "the 64-bit view", deepPng(2), "--scale", "2", "--mask", BOTTOM,
                     "--mask", "0,0,64,8");

    step("a file of the four orbit rules dropped on the page, N from each to the next");
    const rules = ["cut_away", "from_b_tilted", "from_plus_a", "connectedness_locus"];
    const rulesFile = path.join(WORK, "rules-" + kind + ".toml");
    fs.writeFileSync(rulesFile, rules.map(
                                    (f) => fs.readFileSync(path.join(SOURCE, "examples", f + ".toml"),
                                                           "utf8"))
                                    .join("\n"));
    await Promise.all([page.waitForNavigation(), page.evaluate((text) => {
        const dt = new DataTransfer();
        dt.items.add(new File([text], "rules.toml"));
        document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true,
                                                      cancelable: true}));
    }, fs.readFileSync(rulesFile, "utf8"))]);
    for (let n = 1; n <= rules.length; ++n) {
        const out = path.join(WORK, `${rules[n - 1]}-${kind}.png`);
        execFileSync(RENDER, ["--pictures", rulesFile, "--picture", String(n), "--output", out],
                     {stdio: "ignore"});
        if (n > 1) {
            await page.keyboard.press("n");
        }
        await waitScreen(page, rules[n - 1] + ", picture " + n + " of the file", out, "--scale",
                         "2", "--mask", BOTTOM, "--mask", "0,0,64,8");
    }

    step("picture 1's cube turned, each parameter fixed once, dropped on the page, N through");
    const turned = path.join(SOURCE, "tests", "e2e", "turned.toml");
    const turnedPng = (n) => {
        const out = path.join(WORK, `turned${n}-${kind}.png`);
        execFileSync(RENDER, ["--pictures", turned, "--picture", String(n), "--output", out],
                     {stdio: "ignore"});
        return out;
    };
    await Promise.all([page.waitForNavigation(), page.evaluate((text) => {
        const dt = new DataTransfer();
        dt.items.add(new File([text], "turned.toml"));
        document.dispatchEvent(new DragEvent("drop", {dataTransfer: dt, bubbles: true,
                                                      cancelable: true}));
    }, fs.readFileSync(turned, "utf8"))]);
    for (let n = 1; n <= 4; n++) {
        if (n > 1) {
            await page.keyboard.press("n");
        }
        await waitScreen(page, `turned cube ${n}`, turnedPng(n), "--scale", "2", "--mask", BOTTOM);
    }
    await page.close();
}

// E in the picture cycle starts explore mode at the picture on the screen,
// with its strip and key line, in full screen too; Esc comes back.
async function cycleExplore(browser, R, kind) {
    const page = await browser.newPage();
    await page.setViewport({width: 1280, height: 1120, deviceScaleFactor: 1});
    step("E in the picture cycle: explore mode at picture 1, its strip in full screen too");
    await page.goto(url(kind));
    await waitScreen(page, "picture 1", path.join(R, "pic1.png"), "--scale", "2", "--mask", BOTTOM);
    await page.keyboard.press("e");
    await waitStatus(page, "E", "Re a -1.25 to 1.25  Im a -1.25 to 1.25  Re b 1.25 to -1.25");
    const lines = await page.evaluate(() => [document.getElementById("keys").hidden,
                                             document.getElementById("explore-keys").hidden,
                                             location.hash]);
    if (!lines[0] || lines[1] || !lines[2].startsWith("#picture=1&re_a=-1.25&")) {
        fail("after E: " + JSON.stringify(lines));
    }
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await page.waitForFunction(() => document.fullscreenElement &&
                                     document.fullscreenElement.contains(
                                         document.getElementById("status")) &&
                                     document.getElementById("status").offsetHeight > 40,
                               {timeout: 10000})
        .catch(() => fail("in full screen the strip is not shown"));
    await page.keyboard.down("Alt");
    await page.keyboard.press("Enter");
    await page.keyboard.up("Alt");
    await page.waitForFunction(() => !document.fullscreenElement, {timeout: 10000});

    step("Esc: back to the picture cycle, its key line and address");
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.getElementById("status").hidden &&
                                     !document.getElementById("keys").hidden && !location.hash,
                               {timeout: 30000})
        .catch(async () => fail("after Esc: " + page.url() + " " + (await status(page))));
    await waitScreen(page, "picture 1 again", path.join(R, "pic1.png"), "--scale", "2", "--mask",
                     BOTTOM);
    await page.close();
}

async function narrow(browser, kind) {
    step("800 x 600: the line of keys wraps, nothing of it cut");
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600, deviceScaleFactor: 1});
    await page.goto(url(kind));
    await waitMarks(page, "cubic3d screen open", 1);
    const keys = await page.$eval("#keys", (e) => {
        const line = parseFloat(getComputedStyle(e).lineHeight);
        const cut = [...e.querySelectorAll("span")].filter((s) => {
            const r = s.getBoundingClientRect(), k = e.getBoundingClientRect();
            return r.left < k.left || r.right > k.right || r.bottom > window.innerHeight;
        }).length;
        return {lines: Math.round(e.clientHeight / line), overflow: e.scrollWidth > e.clientWidth,
                cut, canvas: document.getElementById("canvas").clientHeight};
    });
    if (keys.overflow || keys.cut !== 0 || keys.lines < 2) {
        fail("at 800 x 600 the line of keys is cut: " + JSON.stringify(keys));
    }
    if (keys.canvas < 400) {
        fail("at 800 x 600 the picture has " + keys.canvas + " rows of the page");
    }
    await page.close();
}

async function fromFile(browser) {
    step("opened as a file: needs a web server, python3 -m http.server");
    const page = await browser.newPage();
    await page.goto("file://" + path.join(PAGE, "index.html"));
    await page.waitForSelector("#ended.shown", {visible: true, timeout: 10000})
        .catch(() => fail("opened as a file, the page says nothing"));
    const said = await page.$eval("#ended-text", (e) => e.textContent);
    if (!said.includes("needs a web server") || !said.includes("python3 -m http.server")) {
        fail("opened as a file, the page says: " + said);
    }
    if (await page.$eval("#again", (e) => e.offsetParent !== null)) {
        fail("opened as a file, the page offers to start again");
    }
    await page.close();
}

// How long picture 1 took in the page, in ms.
async function drawnMs(page) {
    await waitMarks(page, "cubic3d tone", 1);
    return (await marks(page, "cubic3d tone"))[0] - (await marks(page, "cubic3d screen open"))[0];
}

// Picture 1 in the page on one thread (the plain server's), on THREADS
// threads (the isolated server's) and on one thread of the build with
// threads (?threads=1; C3_WEB_THREADS="1 2 4" for more counts than 1), and
// the render tool's on one thread and on THREADS:
// ROUNDS rounds, each taking them in turn, so that what the machine does
// meanwhile falls on all of them alike. Each page is loaded once before and
// started again (reloaded) for every round: a page that the browser has
// just put into a process of its own (as it does when the isolation changes)
// draws its first picture partly in its WebAssembly's baseline code, while
// the optimising compiler takes the cores from its threads. Printed with
// their medians and ratios, and the first starts of run.
const ROUNDS = 5;
async function timings(browser, threads, first) {
    step("picture 1 on one thread and on " + threads + ", " + ROUNDS + " rounds");
    const page = async (u) => {
        const p = await browser.newPage();
        await p.setViewport({width: 1280, height: 1024, deviceScaleFactor: 1});
        await p.goto(u);
        await drawnMs(p);
        return async () => {
            // A tab behind another one is not drawn (nor is the canvas).
            await p.bringToFront();
            await p.reload();
            return drawnMs(p);
        };
    };
    const rows = [
        ["the page, plain server (cubic3d.js, one thread)", await page(url("plain"))],
        [`the page, isolated server (cubic3d-mt.js, ${threads} threads)`,
         await page(url("isolated"))],
    ];
    for (const n of (process.env.C3_WEB_THREADS || "1").split(/[ ,]+/)) {
        rows.push([`the page, isolated server, ?threads=${n}`,
                   await page(url("isolated") + "?threads=" + n)]);
    }
    rows.push(["cubic3d-render --picture 1 --threads 1", async () => nativeMs(1)],
              [`cubic3d-render --picture 1 --threads ${threads}`, async () => nativeMs(threads)]);
    const ms = rows.map(() => []);
    for (let r = 0; r < ROUNDS; ++r) {
        for (let i = 0; i < rows.length; ++i) {
            ms[i].push(await rows[i][1]());
        }
    }
    const median = (v) => [...v].sort((a, b) => a - b)[v.length >> 1];
    const m = ms.map(median);
    console.log("picture 1, from the screen's opening to the beep in the page (median; each round):");
    rows.forEach(([what], i) => {
        console.log(`  ${what.padEnd(60)} ${m[i].toFixed(1).padStart(6)} ms  (` +
                    ms[i].map((v) => v.toFixed(1)).join(" ") + ")");
    });
    console.log(`  first start (a new page): ${first.plain.toFixed(0)} ms on the plain server, ` +
                `${first.isolated.toFixed(0)} ms on the isolated one`);
    const ratio = (a, b) => (m[a] / m[b]).toFixed(2);
    const native = rows.length - 2;  // the render tool on one thread
    console.log(`  page on one thread / render tool on one: ${ratio(0, native)}; page on ` +
                `${threads} threads / render tool on ${threads}: ${ratio(1, native + 1)}; page ` +
                `on ${threads} / render tool on one: ${ratio(1, native)}; page on ${threads} / ` +
                `page on one: ${ratio(1, 0)}`);
}

async function main() {
    const R = references();
    await new Promise((r) => servers.plain.listen(0, "127.0.0.1", r));
    ports.plain = servers.plain.address().port;
    ports.isolated = await serveIsolated();
    let browser;
    try {
        browser = await puppeteer.launch({
            executablePath: CHROMIUM,
            headless: true,
            // As root (CI) Chromium runs only without its sandbox.
            args: ["--no-sandbox", "--window-size=1280,1024"],
        });
    } catch (e) {
        const why = `Chromium (${CHROMIUM}) cannot start: ` + e.message.split("\n")[0];
        // In CI (CI=true) a test that cannot run fails.
        if (process.env.CI === "true") {
            throw new Error(`CI=true, where no test may be skipped: ${why}`);
        }
        console.log(`SKIPPED: the browser test: ${why}`);
        ok = true;
        return "skipped";
    }
    try {
        let threads = 1;
        const first = {};
        for (const kind of Object.keys(servers)) {
            where = kind + " server";
            ({threads, firstMs: first[kind]} = await run(browser, R, kind));
            await narrow(browser, kind);
            await explore(browser, kind);
            await viewsFile(browser, R, kind);
            if (kind === "plain") {
                // The pointer and the cycle's E are the page's own, whatever
                // its threads.
                await pointer(browser, kind);
                await cycleExplore(browser, R, kind);
            }
            // The panel is drawn on the drawing's threads.
            await julia(browser, kind);
        }
        where = "";
        await fromFile(browser);
        await timings(browser, threads, first);
        ok = true;
    } finally {
        await browser.close();
    }
    return "passed";
}

try {
    console.log("browser test " + (await main()));
} catch (e) {
    console.error("FAIL: " + e.message);
} finally {
    servers.plain.close();
    if (serving) {
        serving.kill();
    }
    if (ok && !process.env.C3_WEB_KEEP) {
        fs.rmSync(WORK, {recursive: true, force: true});
    } else {
        console.error("work directory kept: " + WORK);
    }
}
process.exit(ok ? 0 : 1);
