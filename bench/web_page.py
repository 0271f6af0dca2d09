#!/usr/bin/python3
# The web page against the native window, in one run: the size of what a
# browser fetches (raw and gzip), the time from navigation to the first frame,
# frames drawn and refreshes missed while rolling, and processor time, with
# the window rolling the same document under Xvfb (bench/window_pacing.sh).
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
finally:
    shutil.rmtree(work, ignore_errors=True)

print('\nthe native window under Xvfb, the same roll (bench/window_pacing.sh %d)' % frames)
sys.stdout.flush()
subprocess.run([os.path.join(top, 'bench', 'window_pacing.sh'), str(frames)], check=True)
