#!/usr/bin/python3
# The web page against the native window, in one run: the size of what a
# browser fetches (raw and gzip), the time from navigation to the first frame,
# frames drawn and refreshes missed while rolling, and processor time, with
# the window rolling the same document under Xvfb (bench/window_pacing.sh).
# Then chromium's processor time with the page still (paused, and after the
# end, while the cursor blinks and after) against an empty page and, for the
# blink, a page that only blinks a cursor-sized element, and rolling against
# a floor page that only draws one unchanging picture at each animation frame
# at the canvas's size.
# Headless chromium draws without a GPU, in software, at its own 60 Hz.
# Usage: bench/web_page.py [FRAMES]   (default 1200; after scripts/setup and scripts/setup web)
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, 'tests', 'web'))
from browser import Browser, FileServer  # noqa: E402

frames = int(sys.argv[1]) if len(sys.argv) > 1 else 1200
web = os.path.join(top, 'build-web')
work = tempfile.mkdtemp(prefix='quorla-web-bench-')
try:
    print('what a browser fetches')
    total_raw = total_gzip = 0
    for name in ('index.html', 'page.js', 'quorla.js', 'quorla.wasm'):
        data = open(os.path.join(web, name), 'rb').read()
        packed = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gzip += packed
        print('  %-12s %8.1f KB  %7.1f KB gzip' % (name, len(data) / 1000, packed / 1000))
    print('  %-12s %8.1f KB  %7.1f KB gzip' % ('in all', total_raw / 1000, total_gzip / 1000))

    # The document window_pacing.sh rolls for the same count of frames.
    lines = (frames + 15) // 16 - 26
    site = os.path.join(work, 'site')
    shutil.copytree(web, site, ignore=shutil.ignore_patterns('CMake*', '*.ninja', '.ninja*', '*.cmake', '*.a',
                                                              'machine', 'platform', 'Testing'))
    with open(os.path.join(site, 'roll.doc'), 'wb') as out:
        for i in range(1, lines + 1):
            out.write(b'Line %05d: the quick brown fox jumps over the lazy dog; 0123456789 +-*/ \xc9\xcd\xbb\r\n' % i)
    with open(os.path.join(site, 'long.doc'), 'wb') as out:
        for i in range(1, 5000):
            out.write(b'Line %05d: the quick brown fox jumps over the lazy dog; 0123456789 +-*/ \xc9\xcd\xbb\r\n' % i)
    with open(os.path.join(site, 'empty.html'), 'w') as out:
        out.write('<!DOCTYPE html><html><body style="background:#202020"></body></html>')
    # The least a page that shows the roll does: one unchanging 720x400 picture drawn at each animation frame
    # to a canvas of the page's own size and scaling, as the page draws its frames.
    with open(os.path.join(site, 'floor.html'), 'w') as out:
        out.write("""<!DOCTYPE html><html><body style="margin:0;background:#000">
<canvas id="c"></canvas><script>
const p = new URLSearchParams(location.search), c = document.getElementById('c');
c.width = p.get('w'); c.height = p.get('h');
c.style.width = p.get('w') / devicePixelRatio + 'px'; c.style.height = p.get('h') / devicePixelRatio + 'px';
const tall = document.createElement('canvas'); tall.width = 720; tall.height = 432;
const t = tall.getContext('2d', {alpha: false}), d = c.getContext('2d', {alpha: false});
const image = t.createImageData(720, 432);
for (let i = 0; i < image.data.length; i += 4) { image.data[i] = (i >> 6) & 0xAA; image.data[i + 3] = 255; }
t.putImageData(image, 0, 0);
d.imageSmoothingEnabled = false;
function frame() { d.drawImage(tall, 0, 8, 720, 400, 0, 0, c.width, c.height); requestAnimationFrame(frame); }
requestAnimationFrame(frame);
</script></body></html>""")
    # The least a still page with a blinking cursor does: a cursor-sized element shown and hidden at the
    # cursor's rate, 8 frames on and 8 off.
    with open(os.path.join(site, 'blink.html'), 'w') as out:
        out.write("""<!DOCTYPE html><html><body style="margin:0;background:#000">
<div id="d" style="position:absolute;left:100px;top:400px;width:9px;height:2px;background:#aaa"></div><script>
let on = true;
setInterval(() => { on = !on; document.getElementById('d').style.visibility = on ? 'visible' : 'hidden'; },
            8000 / 70.086);
</script></body></html>""")
    server = FileServer(site)
    browser = Browser()
    try:
        firsts = []
        for _ in range(5):
            browser.open(server.url + 'index.html')
            firsts.append(browser.wait_for('Module.page.first_frame_at()'))
        browser.open(server.url + 'index.html?doc=roll.doc')
        browser.wait_for('Module.page.first_frame_at()')
        before, started = browser.process_cpu_seconds(), time.monotonic()
        browser.wait_for("!document.getElementById('again').hidden", timeout=frames / 30 + 60)
        after, elapsed = browser.process_cpu_seconds(), time.monotonic() - started
        drawn = browser.evaluate('Module.page.drawn_frames()')
    finally:
        browser.close()
        server.close()

    numbers = [f for f, _ in drawn]
    times = [t for _, t in drawn]
    intervals = sorted(b - a for a, b in zip(times, times[1:]))
    refresh = statistics.median(intervals)
    missed = sum(round(d / refresh) - 1 for d in intervals if d > 1.5 * refresh)
    print('\nthe page in headless chromium, %d lines of the roll at a scan line a frame' % lines)
    print('  navigation to first frame  median %.0f ms (of %s)' % (statistics.median(firsts),
                                                                  ', '.join('%.0f' % f for f in firsts)))
    print('  frames drawn               %d, %s' % (len(numbers), 'each emulated frame once' if
                                                   numbers == list(range(numbers[0], numbers[0] + len(numbers)))
                                                   else 'NOT each emulated frame once'))
    print('  draw interval              median %.2f ms (%.1f Hz), max %.2f ms' % (refresh, 1000 / refresh,
                                                                            intervals[-1]))
    print('  refreshes with no frame    %d of %d' % (missed, len(intervals) + missed))
    for kind in sorted(after):
        used = after[kind] - before.get(kind, 0)
        print('  CPU, %-9s process    %5.1f %% of a core (%.2f s over %.1f s)' % (kind.split('.')[-1], 100 * used / elapsed,
                                                                              used, elapsed))
    used = sum(after.values()) - sum(before.values())
    print('  CPU, all of chromium       %5.1f %% of a core' % (100 * used / elapsed))

    # Still and rolling against their references, in turns within one run of chromium.
    seconds = float(os.environ.get('QUORLA_BENCH_SECONDS', '8'))
    browser = Browser()
    server = FileServer(site)
    try:
        def cpu_while(setup, settle=1.5, measured=seconds):
            setup()
            browser.evaluate('new Promise(r => setTimeout(r, %d))' % (settle * 1000))
            before, started = browser.process_cpu_seconds(), time.monotonic()
            browser.evaluate('new Promise(r => setTimeout(r, %d))' % (measured * 1000))
            after, elapsed = browser.process_cpu_seconds(), time.monotonic() - started
            return 100 * (sum(after.values()) - sum(before.values())) / elapsed

        def open_page(query=''):
            browser.open(server.url + 'index.html' + query)
            browser.wait_for('Module.page.first_frame_at()')

        def paused():
            open_page('?doc=long.doc')
            browser.key(' ', 'Space', ' ', 0, 32)
            browser.wait_for('Module.page.waiting_for_key()')

        def ended(rolled=0):
            open_page('?doc=long.doc')
            # Rolled a while first, the work that follows a page's load (the WebAssembly compiled
            # again, optimised) is over by the time the blink is measured.
            browser.evaluate('new Promise(r => setTimeout(r, %d))' % (rolled * 1000))
            browser.key('Escape', 'Escape', '', 0, 27)
            browser.wait_for("!document.getElementById('again').hidden")

        def rolling():
            open_page('?doc=long.doc')

        size = []

        def floor():
            open_page()
            size[:] = browser.evaluate("[document.getElementById('canvas').width, document.getElementById('canvas').height]")
            browser.open(server.url + 'floor.html?w=%d&h=%d' % tuple(size))

        # The cursor blinks for the first five seconds after the end: measured within them, and after.
        states = [('empty page', lambda: browser.open(server.url + 'empty.html'), {}), ('paused', paused, {}),
                  ('blink page', lambda: browser.open(server.url + 'blink.html'), {}),
                  ('end, blinking', lambda: ended(3), {'settle': 0.3, 'measured': 4.2}),
                  ('after the end', ended, {'settle': 5.5}), ('floor page', floor, {}), ('rolling', rolling, {})]
        figures = {name: [] for name, _, _ in states}
        for _ in range(2):
            for name, setup, timing in states:
                figures[name].append(cpu_while(setup, **timing))
        mean = {name: statistics.mean(values) for name, values in figures.items()}
        print('\nchromium still and rolling, %.0f s each, twice in turn (all its processes, %% of a core)' % seconds)
        for name, _, _ in states:
            print('  %-14s %5.1f %%  (%s)' % (name, mean[name], ', '.join('%.1f' % v for v in figures[name])))
        print('  paused - empty        %+5.1f points' % (mean['paused'] - mean['empty page']))
        print('  after the end - empty %+5.1f points' % (mean['after the end'] - mean['empty page']))
        print('  end, blinking - blink %+5.1f points' % (mean['end, blinking'] - mean['blink page']))
        print('  rolling / floor        %5.2f times (canvas %dx%d device pixels)' % (mean['rolling'] / mean['floor page'],
                                                                                size[0], size[1]))
    finally:
        browser.close()
        server.close()
finally:
    shutil.rmtree(work, ignore_errors=True)

print('\nthe native window under Xvfb, the same roll (bench/window_pacing.sh %d)' % frames)
sys.stdout.flush()
subprocess.run([os.path.join(top, 'bench', 'window_pacing.sh'), str(frames)], check=True)
