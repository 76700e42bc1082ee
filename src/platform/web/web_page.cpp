// The page's side of the web back end, in JavaScript (Emscripten's EM_JS).
// Its state lives on the Emscripten Module object, under names starting
// with c3; the page (index.html) provides Module.canvas.
#include "platform/web/web_page.h"

#include <emscripten.h>

#include "platform/speaker.h"

namespace {

// clang-format off
EM_JS(int, js_open, (int w, int h), {
    const canvas = Module.canvas;
    const ctx = canvas ? canvas.getContext("2d", {alpha: false}) : null;
    if (!ctx) {
        return 0;
    }
    Module.c3Ctx = ctx;
    Module.c3Frame = document.createElement("canvas");
    Module.c3Frame.width = w;
    Module.c3Frame.height = h;
    Module.c3Wide = document.createElement("canvas");
    if (!Module.c3Resize && typeof ResizeObserver != "undefined") {
        // A program that waits in page_sleep(-1) would keep the old picture after a change of
        // size. Ending the wait lets it come round to drawing again; while nothing sleeps, c3Wake
        // is null and the change is picked up at the next show.
        Module.c3Resize = new ResizeObserver(function() {
            if (Module.c3Wake) {
                Module.c3Wake();
            }
        });
        Module.c3Resize.observe(canvas);
    }
    return 1;
});

// The canvas is blanked while c3Ctx is still set. Clearing c3Ctx comes last and turns later
// js_show calls into no-ops. c3Audio stays, so a page opened again has its sound without a new
// context.
EM_JS(void, js_close, (), {
    if (Module.c3Ctx) {
        const canvas = Module.canvas;
        Module.c3Ctx.fillStyle = "#000";
        Module.c3Ctx.fillRect(0, 0, canvas.width, canvas.height);
    }
    if (Module.c3Resize) {
        Module.c3Resize.disconnect();
        Module.c3Resize = null;
    }
    if (Module.c3Tone) {
        // A stopped oscillator cannot be started again, so c3Tone is dropped with it and the next
        // js_tone builds a new pair.
        Module.c3Tone.osc.stop();
        Module.c3Tone = null;
    }
    Module.c3Ctx = null;
});

// The layout size in CSS pixels times the device ratio: 640 CSS pixels at ratio 1.5 give 960
// canvas pixels. A collapsed canvas still counts as 1 x 1. The pointers are byte addresses, so
// they are shifted by 2 to index the 32-bit heap.
EM_JS(void, js_output_size, (int* w, int* h), {
    const canvas = Module.canvas;
    const ratio = window.devicePixelRatio || 1;
    const cw = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const ch = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width != cw || canvas.height != ch) {
        // Assigning a canvas size clears the canvas even when the value is the same, so it is done
        // only on a real change; the caller must then draw the frame again.
        canvas.width = cw;
        canvas.height = ch;
    }
    HEAP32[w >> 2] = cw;
    HEAP32[h >> 2] = ch;
});

// putImageData cannot scale, so the pixels go 1:1 into c3Frame first and are drawn from there onto
// the visible canvas. With kx or ky above 1 they pass through c3Wide, enlarged by whole factors.
EM_JS(void, js_show, (const std::uint32_t* rgba, int w, int h, int dx, int dy, int dw, int dh,
                      int kx, int ky, int smooth), {
    const ctx = Module.c3Ctx;
    if (!ctx) {
        return;
    }
    const canvas = Module.canvas;
    ctx.fillStyle = "#000";
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) {
        // The canvas is already black here; an ImageData of zero width or height would throw.
        return;
    }
    const frame = Module.c3Frame;
    if (frame.width != w || frame.height != h) {
        frame.width = w;
        frame.height = h;
    }
    // An ImageData takes no view of shared memory (the build with threads):
    // there, it gets a copy.
    let pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    if (!(HEAPU8.buffer instanceof ArrayBuffer)) {
        pixels = new Uint8ClampedArray(pixels);
    }
    frame.getContext("2d").putImageData(new ImageData(pixels, w, h), 0, 0);
    let source = frame;
    if (kx > 1 || ky > 1) {
        const wide = Module.c3Wide;
        if (wide.width != kx * w || wide.height != ky * h) {
            wide.width = kx * w;
            wide.height = ky * h;
        }
        const wctx = wide.getContext("2d");
        // Set on every call, because resizing a canvas resets its context. With smoothing off each
        // pixel becomes a sharp kx x ky block, so a smooth final scaling blurs only the edges of
        // the blocks.
        wctx.imageSmoothingEnabled = false;
        wctx.drawImage(frame, 0, 0, kx * w, ky * h);
        source = wide;
    }
    ctx.imageSmoothingEnabled = smooth != 0;
    ctx.drawImage(source, dx, dy, dw, dh);
});

// The Julia panel's pixels into rectangle (dx, dy, dw, dh) of the canvas,
// over what js_show drew, by nearest neighbour; black without pixels.
EM_JS(void, js_panel, (const std::uint32_t* rgba, int w, int h, int dx, int dy, int dw, int dh), {
    const ctx = Module.c3Ctx;
    if (!ctx || dw <= 0 || dh <= 0) {
        return;
    }
    ctx.fillStyle = "#000";
    ctx.fillRect(dx, dy, dw, dh);
    if (w <= 0 || h <= 0) {
        return;
    }
    if (!Module.c3Panel) {
        Module.c3Panel = document.createElement("canvas");
    }
    const panel = Module.c3Panel;
    if (panel.width != w || panel.height != h) {
        panel.width = w;
        panel.height = h;
    }
    let pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
    if (!(HEAPU8.buffer instanceof ArrayBuffer)) {
        pixels = new Uint8ClampedArray(pixels);
    }
    panel.getContext("2d").putImageData(new ImageData(pixels, w, h), 0, 0);
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(panel, dx, dy, dw, dh);
});

// Timer and c3Wake race to resolve one promise, and the later one has no effect. A wake that
// arrives while nothing sleeps is not remembered, so a caller must look for its event before it
// sleeps.
EM_ASYNC_JS(void, js_sleep, (int ms), {
    await new Promise(function(resolve) {
        // Negative ms sets no timer; clearTimeout(0) then does nothing, as real timer ids start at
        // 1.
        const timer = ms >= 0 ? setTimeout(resolve, ms) : 0;
        Module.c3Wake = function() {
            clearTimeout(timer);
            resolve();
        };
    });
    Module.c3Wake = null;
});

// A message to itself comes back as the next task, without the delay that
// browsers add to a chain of timeouts.
EM_ASYNC_JS(void, js_yield, (), {
    await new Promise(function(resolve) {
        if (!Module.c3Yield) {
            Module.c3Yield = new MessageChannel();
        }
        // The channel is kept between calls, but the handler is replaced each time, since it must
        // resolve the promise of the current call.
        Module.c3Yield.port1.onmessage = function() {
            resolve();
        };
        Module.c3Yield.port2.postMessage(0);
    });
});

EM_JS(void, js_wake, (), {
    if (Module.c3Wake) {
        Module.c3Wake();
    }
});

EM_JS(void, js_sound_start, (), {
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Module.c3Audio && Context) {
        Module.c3Audio = new Context();
    }
    if (Module.c3Audio && Module.c3Audio.state == "suspended") {
        Module.c3Audio.resume();
    }
});

// The tone: one square-wave oscillator that runs on while the program
// lives, its gain ramped up and down.
EM_JS(void, js_tone, (int hz, int ramp_ms, double level), {
    const audio = Module.c3Audio;
    if (!audio) {
        return;
    }
    if (!Module.c3Tone) {
        const osc = audio.createOscillator();
        osc.type = "square";
        const gain = audio.createGain();
        // The oscillator starts silent and is heard only through the ramps below.
        gain.gain.value = 0;
        osc.connect(gain).connect(audio.destination);
        osc.start();
        Module.c3Tone = {osc: osc, gain: gain};
    }
    const now = audio.currentTime;
    const tone = Module.c3Tone;
    // A tone at or above half the sample rate cannot be played; like a
    // speaker at that pitch it is not heard.
    const audible = hz > 0 && 2 * hz < audio.sampleRate;
    if (audible) {
        // For silence the old frequency stays, so the tone fades out at its own pitch. At a sample
        // rate of 48000, 23999 Hz is still played and 24000 Hz is not.
        tone.osc.frequency.setValueAtTime(hz, now);
    }
    const g = tone.gain.gain;
    if (g.cancelAndHoldAtTime) {
        // A ramp starts from the previous event on the gain's timeline. Pinning the present value
        // at now makes a tone that interrupts a ramp go on from the level reached, without a jump.
        g.cancelAndHoldAtTime(now);
    } else {
        g.cancelScheduledValues(now);
        g.setValueAtTime(g.value, now);
    }
    g.linearRampToValueAtTime(audible ? level : 0, now + ramp_ms / 1000);
});

// The bell has its own nodes, so a running tone goes on undisturbed. With ms = 100 and ramp_ms = 5
// the gain rises until 5, holds until 100 and reaches 0 at 105. The second setValueAtTime anchors
// the fall; without it the gain would sink during the whole bell. ms must not be less than
// ramp_ms.
EM_JS(void, js_bell, (int hz, int ms, int ramp_ms, double level), {
    const audio = Module.c3Audio;
    if (!audio) {
        return;
    }
    const osc = audio.createOscillator();
    osc.type = "square";
    osc.frequency.value = hz;
    const gain = audio.createGain();
    const now = audio.currentTime;
    const ramp = ramp_ms / 1000;
    const end = now + ms / 1000;
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(level, now + ramp);
    gain.gain.setValueAtTime(level, end);
    gain.gain.linearRampToValueAtTime(0, end + ramp);
    osc.connect(gain).connect(audio.destination);
    osc.start(now);
    osc.stop(end + ramp);
});

EM_JS(void, js_mark, (const char* name), {
    if (typeof performance != "undefined" && performance.mark) {
        performance.mark(UTF8ToString(name));
    }
});

EM_JS(void, js_toggle_full_screen, (), {
    if (document.fullscreenElement) {
        document.exitFullscreen().catch(function() {});
        return;
    }
    // The picture with explore mode's strip below it.
    const box = document.getElementById("stage") || Module.canvas.parentElement || Module.canvas;
    if (box.requestFullscreen) {
        box.requestFullscreen().catch(function() {});
    }
});

// The PNG: 4 bits per pixel, colour type 3 (indexed) with the 16 colours
// as its palette, one filter byte 0 before every row, as the desktop's
// export writes it; the browser's own zlib (CompressionStream) deflates.
EM_JS(int, js_save_png, (const char* name, const std::uint8_t* pix, int w, int h,
                         const std::uint8_t* rgb), {
    if (typeof CompressionStream == "undefined") {
        return 0;
    }
    const file = UTF8ToString(name);
    const row = (w + 1) >> 1;
    const raw = new Uint8Array((row + 1) * h);
    let o = 0;
    for (let y = 0; y < h; ++y) {
        raw[o++] = 0;
        const p = pix + y * w;
        for (let x = 0; x < w; x += 2) {
            const hi = HEAPU8[p + x] & 15;
            const lo = x + 1 < w ? HEAPU8[p + x + 1] & 15 : 0;
            raw[o++] = (hi << 4) | lo;
        }
    }
    const palette = HEAPU8.slice(rgb, rgb + 48);
    const crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) {
            c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        }
        crcTable[n] = c >>> 0;
    }
    const chunk = function(type, data) {
        const out = new Uint8Array(12 + data.length);
        const view = new DataView(out.buffer);
        view.setUint32(0, data.length);
        for (let i = 0; i < 4; ++i) {
            out[4 + i] = type.charCodeAt(i);
        }
        out.set(data, 8);
        let c = 0xFFFFFFFF;
        for (let i = 4; i < 8 + data.length; ++i) {
            c = crcTable[(c ^ out[i]) & 255] ^ (c >>> 8);
        }
        view.setUint32(8 + data.length, (c ^ 0xFFFFFFFF) >>> 0);
        return out;
    };
    const header = new Uint8Array(13);
    new DataView(header.buffer).setUint32(0, w);
    new DataView(header.buffer).setUint32(4, h);
    header[8] = 4;
    header[9] = 3;
    const deflated = new Blob([raw]).stream().pipeThrough(new CompressionStream("deflate"));
    new Response(deflated).arrayBuffer().then(function(idat) {
        const png = new Blob([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]),
                              chunk("IHDR", header), chunk("PLTE", palette),
                              chunk("IDAT", new Uint8Array(idat)),
                              chunk("IEND", new Uint8Array(0))], {type: "image/png"});
        const link = document.createElement("a");
        link.href = URL.createObjectURL(png);
        link.download = file;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
        console.info("cubic3d: screen saved as " + file);
    }).catch(function(e) {
        console.error("cubic3d: cannot save the screen: " + e);
    });
    return 1;
});
EM_JS(void, js_status, (const char* text), {
    const status = document.getElementById("status");
    if (status) {
        status.textContent = UTF8ToString(text);
        status.hidden = status.textContent.length == 0;
        if (Module.c3Keys) {
            Module.c3Keys(!status.hidden);
        }
    }
});

// A play changes the view up to once a display refresh, faster than a
// browser lets a page change its address (Chromium ignores the changes
// beyond 200 in 10 seconds): the address follows the view at once when the
// last change is 100 ms past, else 100 ms after it, and always ends at the
// last view. A change still waiting when the page is left is dropped: one
// made then would be taken for a navigation of its own.
EM_JS(void, js_share_view, (const char* address), {
    Module.c3View = UTF8ToString(address);
    if (Module.c3ViewTimer) {
        return;
    }
    if (Module.c3ViewAt === undefined) {
        addEventListener("beforeunload", function() {
            clearTimeout(Module.c3ViewTimer);
            Module.c3ViewTimer = 0;
        });
    }
    const apply = function() {
        Module.c3ViewTimer = 0;
        Module.c3ViewAt = performance.now();
        const view = Module.c3View;
        const url = location.pathname + location.search + (view ? "#" + view : "");
        try {
            history.replaceState(null, "", url);
        } catch (e) {
            // A page opened in a way that has no history to change.
        }
    };
    const wait = (Module.c3ViewAt === undefined ? -Infinity : Module.c3ViewAt) + 100 -
                 performance.now();
    if (wait <= 0) {
        apply();
    } else {
        Module.c3ViewTimer = setTimeout(apply, wait);
    }
});

EM_JS(void, js_offer_text, (const char* name, const char* text), {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([UTF8ToString(text)], {type: "application/toml"}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
});
// clang-format on

}  // namespace

bool page_open(int w, int h) {
    return js_open(w, h) != 0;
}

void page_close() {
    js_close();
}

void page_output_size(int& w, int& h) {
    js_output_size(&w, &h);
}

void page_show(const std::uint32_t* rgba, int w, int h, const ShownPlan& plan) {
    js_show(rgba, w, h, plan.dst.x, plan.dst.y, plan.dst.w, plan.dst.h, plan.kx, plan.ky,
            plan.smooth ? 1 : 0);
}

void page_panel(const std::uint32_t* rgba, int w, int h, const ShownRect& to) {
    js_panel(rgba, w, h, to.x, to.y, to.w, to.h);
}

// Event handlers run before this returns, so the caller must expect changed state afterwards.
void page_sleep(int ms) {
    js_sleep(ms);
}

void page_yield() {
    js_yield();
}

void page_wake() {
    js_wake();
}

void page_sound_start() {
    js_sound_start();
}

// hz = 0 counts as not audible and ramps the gain down to 0.
void page_tone(std::uint16_t hz) {
    js_tone(hz, kRampMs, kLevel);
}

void page_bell() {
    js_bell(kBellHz, kBellMs, kRampMs, kLevel);
}

void page_mark(const char* name) {
    js_mark(name);
}

void page_toggle_full_screen() {
    js_toggle_full_screen();
}

// True means only that the export has begun; compressing goes on later, and a failure there
// reaches just the browser's console.
bool page_save_png(const std::string& name, const std::uint8_t* pix, int w, int h,
                   const std::uint8_t* rgb) {
    return js_save_png(name.c_str(), pix, w, h, rgb) != 0;
}

void page_status(const std::string& text) {
    js_status(text.c_str());
}

void page_share_view(const std::string& address) {
    js_share_view(address.c_str());
}

void page_offer_text(const std::string& name, const std::string& text) {
    js_offer_text(name.c_str(), text.c_str());
}
