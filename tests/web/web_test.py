#!/usr/bin/python3
# The web page in headless chromium: its headless trace against the Linux
# program's, its canvas against picture_draw, its keys and buttons, the
# documents it takes, and its frames. One group of cases a call.
# Usage: web_test.py GROUP WEB-DIR QUORLA PICTURE-REFERENCE
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import Browser, FileServer  # noqa: E402

GROUP, WEB_DIR, QUORLA, PICTURE_REFERENCE = sys.argv[1:5]
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'examples', 'quorla.doc')


def generated_document():
    """Some 50 KB over several blocks: lines of every length to 300, tabs, CR and CR LF ends."""
    lines = []
    for n in range(420):
        line = ''.join(chr(0x21 + (n * 7 + i) % 90) for i in range(n % 301))
        if n % 5 == 0:
            line = '\t' + line
        lines.append(line.encode() + (b'\r' if n % 7 == 0 else b'\r\n'))
    return b''.join(lines)


# How a document is read, as the page's text= says it and as quorla's options do: as found
# (plain UTF-8 text as text, anything else as its bytes), as text, as its bytes.
READINGS = {'found': ({}, []), 'text': ({'text': '1'}, ['--text']), 'bytes': ({'text': '0'}, ['--raw'])}

# name, document bytes (None: the page's built-in sample; 'missing': a URL that is not there), reading, keys
TRACE_CASES = [
    ('sample', None, 'found', b''),
    ('two_lines_keys', b'abc\r\ndef\r\n', 'bytes', b'++\x03\x1b'),
    ('empty', b'', 'found', b''),
    ('end_of_keys_in_a_pause', b'abc\r\n', 'found', b' '),
    ('slower_to_a_pause', b'a\r\nb\r\nc\r\n', 'bytes', b'-- x\x1b'),
    ('every_byte', bytes(range(256)) * 3, 'found', b'+++'),
    ('several_blocks', generated_document(), 'found', b'++++'),
    ('several_blocks_as_text', generated_document(), 'text', b'++++'),
    ('text', '\ufeffhéllo ░▒▓ π “quoted” — x\nsecond\r\nthird\rfourth'.encode(), 'text', b'+++'),
    ('text_found', 'naïve café, ½ • ±\n'.encode() * 40, 'found', b'+++'),
    ('text_in_its_code_page', 'Съешь же ещё этих мягких французских булок\n'.encode() * 30, 'found', b'+++'),
    ('text_as_bytes', 'héllo ░\n'.encode(), 'bytes', b'+++'),
    ('text_invalid_bytes', b'\xff\xfe ok\n\xc3', 'text', b'++++'),
    # Malformed sequences of every kind, one '?' each; what 437 lacks as glibc transliterates it, wide
    # characters as two cells, and a stand-in cut to its cells in a line that draws boxes.
    ('text_malformed', b'a\xe2\x82b\xed\xa0\x80c\xe0\x80\x80d\xf4\x90\x80\x80e\xc0\xaf\xf0\x9f\x98\n', 'text', b'++'),
    ('text_transliterated', 'Ĉu ŝi? Đồng ǅ ﬁ ½ ™ 中文 Ａ ㎏\n│ 5 € │ — │\n5 € — …\n'.encode() * 20, 'text', b'++'),
    ('text_in_852', 'Zażółć gęślą — „jaźń” ĀŌ € ☃\n'.encode() * 20, 'found', b'++'),
    # Right to left: each row in the order it is seen, numbers and Latin words inside, Arabic joined.
    ('hebrew', 'שלום עולם! גרסה 2.5 של quorla (בדיקה) עם 3 > 1\nThe word שלום means peace\n'.encode() * 30,
     'found', b'+++'),
    ('arabic', 'مرحبا بالعالم، هذا test رقم 2024 لا؟\nالعدد ١٢٣ أكبر من 45 (تقريبا)\n'.encode() * 30, 'found', b'+++'),
    ('missing', 'missing', 'found', b''),
]


# A document in each code page: its language, a line of it, the code page asked for (&codepage=; None: the one
# that shows the most of the text, as quorla chooses) and the code page in force.
CODE_PAGE_CASES = [
    ('english', 'The quick brown fox ░▒▓ └─┘ ½ π éñü¿', None, 437),
    ('portuguese', 'Não, irmão: João põe Ã Õ ç ê', None, 850),
    ('polish', 'Zażółć gęślą jaźń ĄĆĘŁŃŚŹŻ', None, 852),
    ('russian', 'Съешь же ещё этих мягких булок Ё', None, 866),
    ('greek', 'Ξεσκεπάζω την ψυχοφθόρα βδελυγμία', None, 737),
    ('turkish', 'Pijamalı hasta yağız şoföre çabucak güvendi İĞŞ', None, 857),
    ('hebrew', 'שלום עולם אבג', None, 862),
    ('danish', 'blåbærgrød ÆØÅ ¤', 865, 865),
    ('portuguese_860', 'Não, irmão: João põe Ã Õ', 860, 860),
    ('icelandic', 'Þetta ðýr ÁÉÍÓÚÝÐÞ', 861, 861),
    ('french_canadian', 'À l\'été, Ça bûche ÎÈÊ', 863, 863),
    ('greek_accents', 'ΆΈΉΊΌΎΏ ΐΰ', None, 869),
    ('serbian', 'Ђорђе љубав њива ћуп џак', None, 855),
    ('lithuanian', 'Įlinkdama špaga sublykčiojusi pragręžė apvalų arbūzą', None, 775),
    ('ukrainian', 'Чуєш їх, доцю, га? Кумедна ж ти, прощайся без ґольфів! ЄІЇҐ', None, 1125),
]


def dot_centres(dots, pixels):
    """For each of pixels device pixels that show dots dots, the dot under its middle."""
    return [(2 * i + 1) * dots // (2 * pixels) for i in range(pixels)]


def scaled_picture(rgba, width, height):
    """A 720x400 picture of RGBA dots grown to width x height pixels, each the dot under its middle."""
    columns = dot_centres(720, width)
    lines = [b''.join(rgba[(y * 720 + x) * 4:(y * 720 + x) * 4 + 4] for x in columns) for y in range(400)]
    return b''.join(lines[y] for y in dot_centres(400, height))


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(WEB_DIR, 'quorla.wasm')):
            raise RuntimeError('no page in %s: build it first (cmake --preset web && cmake --build --preset web)'
                               % WEB_DIR)
        cls.work = tempfile.mkdtemp(prefix='quorla-web-')
        cls.site = os.path.join(cls.work, 'site')
        os.mkdir(cls.site)
        for name in ('index.html', 'page.js', 'quorla.js', 'quorla.wasm'):
            shutil.copy(os.path.join(WEB_DIR, name), cls.site)
        cls.server = FileServer(cls.site)
        cls.browser = Browser(extra_flags=['--run-all-compositor-stages-before-draw'])

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        shutil.rmtree(cls.work, ignore_errors=True)

    def serve(self, name, data):
        with open(os.path.join(self.site, name), 'wb') as out:
            out.write(data)
        return name

    def url(self, **params):
        return self.server.url + 'index.html' + ('?' + urllib.parse.urlencode(params) if params else '')

    def native_trace(self, path, reading, keys):
        trace = os.path.join(self.work, 'native.trace')
        command = [QUORLA, '--display=none', '--trace=' + trace] + READINGS[reading][1] + [path]
        env = dict(os.environ, LC_ALL='C.UTF-8')
        # The keys from a file, as the page has them: each can be read at once. From a pipe,
        # a key the writer has not yet written is not ready, and a loaded machine moves it.
        keys_file = os.path.join(self.work, 'native.keys')
        with open(keys_file, 'wb') as f:
            f.write(keys)
        with open(keys_file, 'rb') as f:
            subprocess.run(command, stdin=f, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env,
                           cwd=self.work, timeout=120)
        with open(trace, 'rb') as f:
            return f.read().decode('latin-1')

    def page_trace(self, url):
        self.browser.open(url)
        self.browser.wait_for("document.getElementById('trace').dataset.status !== undefined", timeout=120)
        return self.browser.evaluate("document.getElementById('trace').textContent")

    # The page's state for a case: the adapter's display memory and registers, and its frame.
    def adapter_state(self):
        cells_and_registers = 16384 * 2 + 0x19
        state = self.browser.evaluate(
            'btoa(String.fromCharCode.apply(null, Array.from(Module.HEAPU8.subarray('
            'Module._web_adapter(), Module._web_adapter() + %d))))' % cells_and_registers)
        return base64.b64decode(state), int(self.browser.evaluate('Module._web_frame()'))

    def cells(self, state, first, count):
        return [state[2 * i] | state[2 * i + 1] << 8 for i in range(first, first + count)]

    def canvas_pixels(self):
        """The canvas's device pixels: its width, its height and their red, green, blue and alpha bytes."""
        width, height, data = self.browser.evaluate(
            "(() => { const c = document.getElementById('canvas');"
            " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            " let s = ''; for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));"
            " return [c.width, c.height, btoa(s)]; })()")
        return width, height, base64.b64decode(data)

    def canvas_dots(self):
        """The picture's 720x400 dots as the canvas shows them, each from the first device pixel under it."""
        width, height, pixels = self.canvas_pixels()
        columns, rows = dot_centres(720, width), dot_centres(400, height)
        first_column = [columns.index(x) for x in range(720)]
        first_row = [rows.index(y) for y in range(400)]
        return b''.join(pixels[(r * width + c) * 4:(r * width + c) * 4 + 4] for r in first_row for c in first_column)

    def start_roll(self, **params):
        self.browser.open(self.url(**params))
        self.browser.wait_for('Module.calledRun && Module._web_frame() >= 2', timeout=30)

    def press(self, key):
        keys = {'+': ('+', 'Equal', '+', 8, 187), '-': ('-', 'Minus', '-', 0, 189),
                ' ': (' ', 'Space', ' ', 0, 32), 'Escape': ('Escape', 'Escape', '', 0, 27)}
        name, code, text, modifiers, key_code = keys[key]
        self.browser.key(name, code, text, modifiers, key_code)

    def pause_at_key_point(self):
        self.press(' ')
        self.browser.wait_for('Module.page.waiting_for_key()')

    def status(self):
        return self.browser.evaluate("document.getElementById('status').textContent")

    def assert_clean_screen_shown(self, state, cursor_shown=None):
        # All black but the cursor, whose lines show or not by its blink phase at the last frame (or as asked).
        crtc = state[2 * 16384:]
        cell = crtc[0x0E] << 8 | crtc[0x0F]
        first, last = crtc[0x0A] & 0x1F, crtc[0x0B] & 0x1F
        if crtc[0x0A] & 0x20:
            first, last = 1, 0
        dots = self.canvas_dots()
        lines = set()
        for i in range(0, len(dots), 4):
            y, x = divmod(i // 4, 720)
            if y // 16 == cell // 80 and x // 9 == cell % 80 and first <= y % 16 <= last:
                lines.add(dots[i])
            elif i % (4 * 13) == 0:
                self.assertEqual(dots[i], 0, 'the dot at %d,%d' % (x, y))
        self.assertIn(lines, (set(), {0}, {0xAA}) if cursor_shown is None else ({0xAA} if cursor_shown else {0},),
                      'the cursor in cell %d' % cell)


class Traces(Page):
    def test_headless_trace_is_the_linux_programs(self):
        for name, document, reading, keys in TRACE_CASES:
            with self.subTest(name):
                params = dict(READINGS[reading][0], display='none', keys=keys.hex())
                if document is None:
                    path = SAMPLE
                elif document == 'missing':
                    path = os.path.join(self.work, 'missing.doc')
                    params['doc'] = 'missing.doc'
                else:
                    params['doc'] = self.serve(name + '.doc', document)
                    path = os.path.join(self.site, params['doc'])
                expected = self.native_trace(path, reading, keys)
                self.assertIn(' exit ', expected)
                self.assertEqual(self.page_trace(self.url(**params)), expected)

    def test_dump_dom_shows_the_trace(self):
        # The page as a one-line command gives it: chromium's own headless DOM dump.
        result = subprocess.run(
            ['chromium', '--headless', '--no-sandbox', '--disable-gpu', '--virtual-time-budget=20000',
             '--user-data-dir=' + os.path.join(self.work, 'dump-profile'), '--dump-dom',
             self.url(display='none', keys='2b2b2b1b')], capture_output=True, timeout=120)
        dom = result.stdout.decode()
        expected = self.native_trace(SAMPLE, 'found', b'+++\x1b')
        start = dom.index('<pre id="trace" data-status="0">') + len('<pre id="trace" data-status="0">')
        self.assertEqual(dom[start:dom.index('</pre>', start)], expected)

    def test_keys_that_are_not_hex(self):
        self.browser.open(self.url(display='none', keys='2x'))
        self.assertIn('two hex digits', self.browser.wait_for("document.getElementById('message').textContent"))


class Canvas(Page):
    def paused_canvas_is_picture_draw(self, code_page, **params):
        self.start_roll(**params)
        for _ in range(4):
            self.press('+')
        # A row a frame: the document's rows soon fill the screen.
        self.browser.wait_for('Module._web_frame() > 45')
        self.pause_at_key_point()
        state, frame = self.adapter_state()
        state_file = os.path.join(self.work, 'state')
        with open(state_file, 'wb') as out:
            out.write(state)
        reference = subprocess.run([PICTURE_REFERENCE, state_file, str(frame), str(code_page)],
                                   capture_output=True, check=True).stdout
        # The canvas shows the picture at its size, each device pixel the dot under its middle.
        width, height, pixels = self.canvas_pixels()
        expected = scaled_picture(reference, width, height)
        self.assertEqual(len(pixels), len(expected))
        differing = sum(1 for i in range(0, len(pixels), 4) if pixels[i:i + 4] != expected[i:i + 4])
        self.assertEqual(differing, 0, '%d of %dx%d pixels differ from picture_draw' % (differing, width, height))
        self.assertGreater(len(set(pixels[i:i + 3] for i in range(0, len(pixels), 4 * 97))), 1)

    def test_paused_canvas_is_picture_draw_of_its_display_memory(self):
        for name, params in [('sample', {}), ('every_byte', {'doc': self.serve('bytes.doc', bytes(range(1, 256)) * 20)})]:
            with self.subTest(name):
                self.paused_canvas_is_picture_draw(437, **params)

    def test_every_code_page_is_drawn_as_on_linux(self):
        for name, line, asked, code_page in CODE_PAGE_CASES:
            with self.subTest(name):
                params = {'doc': self.serve(name + '.txt', (line + '\n').encode() * 40)}
                if asked:
                    params['codepage'] = str(asked)
                self.paused_canvas_is_picture_draw(code_page, **params)
                self.assertIn('code page %d' % code_page, self.status())
                # Every letter is in the code page: a row on the screen holds the line in its codes, in
                # the order it is seen (a line of Hebrew letters and blanks turned round).
                state, _ = self.adapter_state()
                codes = list((line[::-1] if code_page == 862 else line).encode('cp%d' % code_page))
                rows = [[c & 0xFF for c in self.cells(state, 80 * r, len(codes))] for r in range(25)]
                self.assertIn(codes, rows)

    def test_canvas_is_the_largest_4_3_area_in_device_pixels(self):
        # width, height, device pixels to a CSS pixel
        for width, height, scale in [(1280, 800, 1), (1366, 768, 1), (1920, 1080, 1), (390, 844, 3), (360, 640, 2)]:
            with self.subTest('%dx%d at %d' % (width, height, scale)):
                self.browser.call('Emulation.setDeviceMetricsOverride', width=width, height=height,
                                  deviceScaleFactor=scale, mobile=scale > 1)
                try:
                    self.start_roll()
                    self.browser.evaluate('new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))')
                    pixels, shown, area, bar = self.browser.evaluate(
                        "(() => { const c = document.getElementById('canvas'), s = document.getElementById('screen');"
                        " const b = document.getElementById('bar').getBoundingClientRect();"
                        " return [[c.width, c.height], [c.getBoundingClientRect().width, c.getBoundingClientRect().height],"
                        " [s.clientWidth, s.clientHeight], [b.width, b.height]]; })()")
                    targets = self.browser.evaluate(
                        "Array.from(document.querySelectorAll('#bar button:not([hidden]), #bar a'),"
                        " b => [b.id, b.offsetWidth, b.offsetHeight])")
                    status_cut = self.browser.evaluate(
                        "(() => { const s = document.getElementById('status'); return s.scrollWidth > s.clientWidth; })()")
                finally:
                    self.browser.call('Emulation.clearDeviceMetricsOverride')
                area_pixels = [area[0] * scale, area[1] * scale]
                expected_height = min(area_pixels[1], area_pixels[0] * 3 // 4)
                self.assertEqual(pixels, [min(area_pixels[0], round(expected_height * 4 / 3)), expected_height])
                # One canvas pixel a device pixel: the browser scales nothing after.
                self.assertAlmostEqual(shown[0] * scale, pixels[0], delta=0.5)
                self.assertAlmostEqual(shown[1] * scale, pixels[1], delta=0.5)
                if area[0] >= 720 and area[1] >= 540:
                    self.assertGreaterEqual(pixels[0], 720)
                if (width, height) == (1280, 800):
                    self.assertGreaterEqual(shown[0], 1000)
                for name, target_width, target_height in targets:
                    self.assertGreaterEqual(min(target_width, target_height), 44, name)
                self.assertFalse(status_cut)

    def test_full_screen_on_the_button_and_alt_enter(self):
        self.start_roll()
        full = "String(document.fullscreenElement && document.fullscreenElement.id)"
        # How full screen is asked for, and whether it is on after
        for way, on in [('button', True), ('alt_enter', False), ('alt_enter', True), ('button', False)]:
            with self.subTest(way=way, on=on):
                if way == 'button':
                    self.browser.click('#full')
                else:
                    self.browser.key('Enter', 'Enter', '\r', 1, 13)
                self.browser.wait_for('%s === %s' % (full, "'page'" if on else "'null'"), timeout=10)
                if on:
                    # The screen's area is the whole page but the bar, and the canvas grows to it.
                    self.browser.wait_for(
                        "(() => { const s = document.getElementById('screen'), c = document.getElementById('canvas');"
                        " return s.clientWidth === innerWidth && s.clientHeight > innerHeight - 100 &&"
                        " c.height === Math.min(s.clientHeight, Math.floor(s.clientWidth * 3 / 4)); })()",
                        timeout=10)


class Keys(Page):
    def test_key_map_gives_the_pc_keyboards_values(self):
        self.start_roll()
        # key, code, shift, ctrl, alt, the values (0x81: a break, 0x90: full screen)
        cases = [
            ('+', 'Equal', 1, 0, 0, [0x2B]), ('-', 'NumpadSubtract', 0, 0, 0, [0x2D]), (' ', 'Space', 0, 0, 0, [0x20]),
            ('Escape', 'Escape', 0, 0, 0, [0x1B]), ('Enter', 'Enter', 0, 0, 0, [0x0D]),
            ('Backspace', 'Backspace', 0, 0, 0, [0x08]), ('Tab', 'Tab', 1, 0, 0, [0x00, 0x0F]),
            ('ArrowUp', 'ArrowUp', 0, 0, 0, [0x00, 0x48]), ('F1', 'F1', 0, 0, 0, [0x00, 0x3B]),
            ('PageDown', 'PageDown', 0, 0, 0, [0x00, 0x51]), ('é', 'Digit2', 0, 0, 0, [0x82]),
            ('x', 'KeyX', 0, 0, 1, [0x00, 0x2D]), ('a', 'KeyA', 0, 1, 0, [0x01]), ('c', 'KeyC', 0, 1, 0, 'break'),
            ('Enter', 'Enter', 0, 0, 1, 'full screen'), ('Shift', 'ShiftLeft', 1, 0, 0, []), ('€', 'KeyE', 0, 0, 0, []),
        ]
        for key, code, shift, ctrl, alt, expected in cases:
            with self.subTest(key=key, code=code, shift=shift, ctrl=ctrl, alt=alt):
                got = self.browser.evaluate('Module.page.key_meaning(%s, %s, %d, %d, %d)'
                                            % (json.dumps(key), json.dumps(code), shift, ctrl, alt))
                meaning = {0x81: 'break', 0x90: 'full screen'}.get(got[0], got[1:1 + got[0]])
                self.assertEqual(meaning, expected)

    def test_typed_keys_and_buttons_act_as_in_the_window(self):
        # How each is given: a key typed through the protocol, or a click on its button.
        for way in ('typed', 'buttons'):
            with self.subTest(way):
                self.start_roll()

                def give(key):
                    if way == 'typed':
                        self.press(key)
                    else:
                        self.browser.click({'+': '#faster', '-': '#slower', ' ': '#pause', 'Escape': '#stop'}[key])

                give('+')
                give('+')
                self.browser.wait_for("document.getElementById('status').textContent.includes('4 scan lines a frame')")
                give('-')
                self.browser.wait_for("document.getElementById('status').textContent.includes('2 scan lines a frame')")
                give(' ')
                self.browser.wait_for('Module.page.waiting_for_key()')
                self.browser.wait_for("document.getElementById('status').textContent.endsWith('paused')")
                paused_at = int(self.browser.evaluate('Module._web_frame()'))
                self.browser.evaluate('new Promise(r => setTimeout(r, 300))')
                self.assertEqual(int(self.browser.evaluate('Module._web_frame()')), paused_at)
                give('+')   # ends the pause, and only that
                self.browser.wait_for('Module._web_frame() > %d' % (paused_at + 2))
                self.assertNotIn('paused', self.status())
                give('Escape')
                self.browser.wait_for("!document.getElementById('again').hidden")
                self.assertIn('ended', self.status())
                state, _ = self.adapter_state()
                self.assertEqual(set(self.cells(state, 0, 2080)), {0x0700})
                self.assert_clean_screen_shown(state)

        # Roll again starts the same document afresh.
        self.browser.click('#again')
        self.browser.wait_for("document.getElementById('again').hidden && Module._web_frame() > 3")
        self.assertIn('quorla.doc', self.status())

    def test_ctrl_c_is_a_break(self):
        self.start_roll()
        self.browser.key('c', 'KeyC', 'c', 2, 67)
        self.browser.wait_for("document.getElementById('status').textContent.includes('break')")
        self.assertTrue(self.browser.evaluate("document.getElementById('again').hidden === false"))


class Documents(Page):
    def cells_of_first_line(self):
        state, _ = self.adapter_state()
        return self.cells(state, 2000, 80)

    def test_picked_and_dropped_files(self):
        # how the file comes, its name, its bytes
        cases = [
            ('picked', 'notes.txt', 'héllo ░ π “q”\n'.encode()),
            ('dropped', 'notes.txt', 'héllo ░ π “q”\n'.encode()),
            ('dropped, in another code page', 'notes.txt', 'Съешь же ещё\n'.encode()),
            ('dropped, its bytes', 'raw.doc', b'\x82\xb0 \xe3\r\n'),
        ]
        for way, name, data in cases:
            with self.subTest(way):
                path = os.path.join(self.work, name)
                with open(path, 'wb') as out:
                    out.write(data)
                # The first line as quorla gives it to the reader: the code page and its codes as chosen there.
                exported = os.path.join(self.work, 'exported')
                subprocess.run([QUORLA, '--export=' + exported, path], check=True, env=dict(os.environ, LC_ALL='C.UTF-8'))
                with open(exported, 'rb') as f:
                    line = f.read().split(b'\r')[0]
                cells = [0x5A00 | c for c in line]
                self.start_roll()
                if way == 'picked':
                    root = self.browser.call('DOM.getDocument')['root']['nodeId']
                    node = self.browser.call('DOM.querySelector', nodeId=root, selector='#file')['nodeId']
                    self.browser.call('DOM.setFileInputFiles', nodeId=node, files=[path])
                else:
                    self.browser.evaluate(
                        "(() => { const t = new DataTransfer();"
                        " t.items.add(new File([Uint8Array.from(atob(%s), c => c.charCodeAt(0))], %s));"
                        " document.getElementById('screen').dispatchEvent(new DragEvent('drop', {dataTransfer: t,"
                        " bubbles: true, cancelable: true})); })()"
                        % (json.dumps(base64.b64encode(data).decode()), json.dumps(name)))
                self.browser.wait_for("document.getElementById('status').textContent.startsWith(%s)" % json.dumps(name))
                self.pause_at_key_point()
                self.assertEqual(self.cells_of_first_line()[:len(cells)], cells)

    def test_missing_document_says_so(self):
        self.browser.open(self.url(doc='nowhere.txt'))
        message = self.browser.wait_for("document.getElementById('message').textContent")
        self.assertIn('cannot open nowhere.txt', message)
        self.assertIn('404', message)
        self.assertTrue(self.browser.evaluate("document.getElementById('message').offsetHeight > 0"))

    def test_only_this_sites_documents(self):
        other = FileServer(self.site)
        try:
            other_url = other.url + self.serve('elsewhere.txt', b'from another site\n')
            # ?doc=, and whether the page rolls it
            cases = [
                (other_url, False),
                ('/redirect/' + other_url, False),
                ('/redirect/' + self.server.url + 'elsewhere.txt', True),
                ('elsewhere.txt', True),
            ]
            for doc, rolled in cases:
                with self.subTest(doc):
                    self.browser.open(self.url(doc=doc))
                    if rolled:
                        self.browser.wait_for("document.getElementById('status').textContent.startsWith('elsewhere.txt')")
                        self.browser.wait_for('Module._web_frame() > 2')
                    else:
                        message = self.browser.wait_for("document.getElementById('message').textContent")
                        self.assertRegex(message, 'this site|another site')
                        self.assertEqual(self.browser.evaluate('Module._web_frame()'), 0)
        finally:
            other.close()

    def test_a_name_is_decoded_once(self):
        for file_name, doc in [('x%.txt', 'x%25.txt'), ('caf\u00e9 50%.txt', 'caf%C3%A9%2050%25.txt')]:
            with self.subTest(file_name):
                self.serve(file_name, b'hello\n')
                self.browser.open(self.server.url + 'index.html?doc=' + urllib.parse.quote(doc))
                self.browser.wait_for("document.getElementById('status').textContent.startsWith(%s)" % json.dumps(file_name))
                self.assertEqual(self.browser.evaluate("document.getElementById('message').textContent"), '')

    def test_the_link_keeps_the_roll_as_set(self):
        self.start_roll(doc=self.serve('linked.txt', 'Съешь же ещё\n'.encode() * 50), text='1')
        self.press('+')
        self.browser.wait_for("document.getElementById('status').textContent.includes('2 scan lines')")
        self.browser.wait_for("new URL(document.getElementById('link').href).searchParams.get('step') === '2'")
        link = urllib.parse.urlparse(self.browser.evaluate("document.getElementById('link').href"))
        self.assertEqual(urllib.parse.parse_qs(link.query),
                         {'doc': ['/linked.txt'], 'step': ['2'], 'codepage': ['866'], 'text': ['1']})
        # The link rolls the same document as it was set.
        self.browser.open(self.browser.evaluate("document.getElementById('link').href"))
        self.browser.wait_for("document.getElementById('status').textContent.includes('2 scan lines a frame')")
        self.assertIn('code page 866', self.status())

    def test_what_could_not_be_shown_is_told_at_the_end(self):
        for name, text, told in [
                ('zh.txt', 'Chinese: 中文\n', '2 characters of zh.txt have no glyph in code page 437; they show as ?'),
                ('one.txt', 'One: 中\n', '1 character of one.txt has no glyph in code page 437; it shows as ?'),
                ('clean.txt', 'caf\u00e9 \u2014 \u20ac\n', None)]:
            with self.subTest(name):
                self.start_roll(doc=self.serve(name, text.encode()), text='1', codepage='437')
                self.press('Escape')
                self.browser.wait_for("!document.getElementById('again').hidden")
                if told:
                    self.assertTrue(self.status().endswith(' \u2014 ' + told), self.status())
                else:
                    self.assertNotIn('glyph', self.status())

    def test_a_document_from_the_url_streams_in(self):
        # Bigger than the page fetches at a time: the reader reads it in blocks as the roll goes.
        data = generated_document() * 6
        self.start_roll(doc=self.serve('big.doc', data))
        self.press('+')
        self.press('+')
        self.press('+')
        self.press('+')
        # The share shown rises with the roll, never ahead of the bytes read.
        self.browser.wait_for("/big\\.doc \u2014 [1-9][0-9]?% shown/.test(document.getElementById('status').textContent)")
        self.assertGreater(self.browser.evaluate('Module.page.document_source().size'), 0)


class Access(Page):
    """The page by keyboard alone and through its accessibility tree."""

    def tab(self, shift=False):
        self.browser.key('Tab', 'Tab', '', 8 if shift else 0, 9)
        return self.browser.evaluate('document.activeElement && document.activeElement.id')

    def ax_tree(self):
        nodes = self.browser.call('Accessibility.getFullAXTree')['nodes']
        return {n['nodeId']: n for n in nodes}

    def ax_property(self, node, name):
        for prop in node.get('properties', []):
            if prop['name'] == name:
                return prop['value'].get('value')
        return None

    def ax_text_under(self, tree, node):
        texts = [node.get('name', {}).get('value', '')] if node['role']['value'] == 'StaticText' else []
        for child in node.get('childIds', []):
            if child in tree:
                texts += self.ax_text_under(tree, tree[child])
        return texts

    def wait_ended(self):
        self.browser.wait_for("!document.getElementById('again').hidden")

    def test_tab_reaches_every_control_and_leaves_the_page(self):
        self.start_roll()
        controls = ['canvas', 'faster', 'slower', 'pause', 'stop', 'open', 'show_text', 'link', 'full']
        self.assertEqual([self.tab() for _ in controls], controls)
        self.assertNotIn(self.tab(), controls, 'Tab past the last control stays in the page')
        self.browser.evaluate("document.getElementById('faster').focus()")
        self.assertEqual(self.tab(shift=True), 'canvas')
        # Keys from the picture reach the PC; Tab never does.
        self.press('+')
        self.browser.wait_for("document.getElementById('status').textContent.includes('2 scan lines a frame')")
        # After the end, the roll's controls are out of the way and Enter rolls again, from the picture or its button.
        self.press('Escape')
        self.wait_ended()
        for control in ('faster', 'slower', 'pause', 'stop'):
            self.assertTrue(self.browser.evaluate("document.getElementById('%s').disabled" % control), control)
        self.browser.evaluate("document.getElementById('canvas').focus()")
        self.assertEqual(self.tab(), 'again')
        for start in ('again', 'canvas'):
            with self.subTest(enter_on=start):
                self.browser.evaluate("document.getElementById('%s').focus()" % start)
                frame = int(self.browser.evaluate('Module._web_frame()'))
                self.browser.key('Enter', 'Enter', '\r', 0, 13)
                self.browser.wait_for("document.getElementById('again').hidden && !document.getElementById('pause').disabled")
                self.browser.wait_for('Module._web_frame() > 3 && Module._web_frame() !== %d' % frame)
                self.press('Escape')
                self.wait_ended()

    def test_the_tree_names_the_picture_says_the_lines_and_the_pause(self):
        # Each line has characters code page 437 lacks, said as written; the long one as the rows it is wrapped into.
        lines = ['line %d of the document, 5 € 中文' % n for n in range(12)]
        lines[4] = 'word ' * 15 + 'wrapped ' + 'x' * 9
        self.start_roll(doc=self.serve('spoken.txt', '\n'.join(lines).encode()))
        self.browser.evaluate("""window.said = []; new MutationObserver(() => said.push(...Array.from(
            document.getElementById('lines').children, line => line.textContent))).observe(
            document.getElementById('lines'), {childList: true})""")
        self.browser.wait_for("document.getElementById('lines').textContent.includes('line 6 ')", timeout=30)
        self.pause_at_key_point()
        self.browser.wait_for("document.getElementById('pause').getAttribute('aria-pressed') === 'true'")
        # Each line once, in order, as it came into view.
        said = self.browser.evaluate('said')
        self.assertEqual(said[:8], lines[:4] + [('word ' * 15).strip(), 'wrapped ' + 'x' * 9] + lines[5:7])
        tree = self.ax_tree()
        images = [n for n in tree.values() if n['role']['value'] == 'image']
        self.assertIn('spoken.txt', [n.get('name', {}).get('value') for n in images])
        live = [n for n in tree.values() if self.ax_property(n, 'live') == 'polite' and n['role']['value'] != 'status']
        spoken = [t for n in live for t in self.ax_text_under(tree, n)]
        self.assertIn(said[-1], spoken)
        self.assertTrue(any('5 € 中文' in t for t in spoken), spoken)
        pause = [n for n in tree.values() if n['role']['value'] == 'button' and n.get('name', {}).get('value') == 'resume']
        self.assertEqual(len(pause), 1)
        self.assertEqual(self.ax_property(pause[0], 'pressed'), 'true')
        # The page's icon is drawn from its font, so no /favicon.ico is asked for.
        self.assertTrue(self.browser.evaluate("document.getElementById('icon').href.startsWith('data:image/png')"))
        statuses = [n for n in tree.values() if n['role']['value'] == 'status']
        self.assertTrue(any('paused' in ' '.join(self.ax_text_under(tree, n)) for n in statuses))
        # The status said aloud holds no share shown, which changes with every row.
        self.assertNotIn('%', self.browser.evaluate("document.getElementById('spoken_status').textContent"))

    def test_a_documents_bytes_are_said_as_the_screen_shows_them(self):
        self.start_roll(doc=self.serve('bytes.doc', b'\x82t\xe9 line\r\n' * 30))
        self.browser.wait_for("document.getElementById('lines').children.length > 0", timeout=30)
        self.assertEqual(self.browser.evaluate("document.getElementById('lines').firstChild.textContent"),
                         '\u00e9t\u0398 line')

    def test_the_lines_come_a_few_times_a_second_at_most(self):
        self.start_roll(doc=self.serve('fast.txt', b''.join(b'row %d\n' % n for n in range(3000))))
        self.browser.evaluate("""window.changes = 0; new MutationObserver(() => changes++).observe(
            document.getElementById('lines'), {childList: true, characterData: true, subtree: true})""")
        for _ in range(4):
            self.press('+')
        self.browser.evaluate('new Promise(r => setTimeout(r, 3000))')
        changes = self.browser.evaluate('changes')
        self.assertGreater(changes, 1)
        self.assertLessEqual(changes, 3 / 0.6 + 1)

    def test_the_text_in_place_of_the_picture(self):
        # name, the document's bytes, how it is read, the text shown: its own characters, or its bytes as 437 draws them
        cases = [
            ('utf8', 'Съешь же ещё этих € 中文\nsecond line\n'.encode(), {}, 'Съешь же ещё этих € 中文\nsecond line\n'),
            ('bytes', b'\x82t\xe9 \xb0\xdb\r\nsecond line\r\n', {}, 'ét\u0398 \u2591\u2588\nsecond line\n'),
            ('utf8_as_bytes', 'é\nsecond line\n'.encode(), {'text': '0'}, '\u251c\u2310\nsecond line\n'),
        ]
        for name, data, params, text in cases:
            with self.subTest(name):
                self.start_roll(doc=self.serve(name + '.txt', data), **params)
                self.browser.click('#show_text')
                self.browser.wait_for("document.getElementById('text').textContent.includes('second line')")
                self.assertEqual(self.browser.evaluate("document.getElementById('text').textContent"), text)
                self.assertTrue(self.browser.evaluate("document.getElementById('canvas').hidden"))
                self.assertEqual(self.browser.evaluate("document.getElementById('show_text').getAttribute('aria-pressed')"),
                                 'true')
                self.browser.click('#show_text')

    def test_still_page_asks_for_no_animation_frames(self):
        self.start_roll(doc=self.serve('short.txt', b'one\ntwo\n'))
        count = 'Module.page.animation_frames()'
        self.pause_at_key_point()
        before = self.browser.evaluate(count)
        self.browser.evaluate('new Promise(r => setTimeout(r, 1000))')
        self.assertEqual(self.browser.evaluate(count), before, 'while paused')
        self.press('Escape')
        self.wait_ended()
        before = self.browser.evaluate(count)
        self.browser.evaluate('new Promise(r => setTimeout(r, 2000))')
        # The cursor's blink alone: 8 frames on, 8 off, about 9 changes a second.
        blinks = self.browser.evaluate(count) - before
        self.assertGreater(blinks, 8)
        self.assertLessEqual(blinks, 2 * 9 + 1)
        # Five seconds after the end the blink stops, the cursor shown (looked at from six and a half on).
        self.browser.evaluate('new Promise(r => setTimeout(r, 4500))')
        before = self.browser.evaluate(count)
        self.browser.evaluate('new Promise(r => setTimeout(r, 1000))')
        self.assertEqual(self.browser.evaluate(count), before, 'after the blink')
        state = self.adapter_state()[0]
        self.assert_clean_screen_shown(state, cursor_shown=True)
        # A canvas of another size is drawn afresh with the cursor shown, whichever phase the picture held last.
        self.browser.call('Emulation.setDeviceMetricsOverride', width=900, height=700, deviceScaleFactor=1, mobile=False)
        try:
            self.browser.evaluate('new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))')
            self.assert_clean_screen_shown(state, cursor_shown=True)
        finally:
            self.browser.call('Emulation.clearDeviceMetricsOverride')

    def test_reduced_motion_starts_still_with_the_text(self):
        self.browser.call('Emulation.setEmulatedMedia', features=[{'name': 'prefers-reduced-motion', 'value': 'reduce'}])
        try:
            self.browser.open(self.url())
            self.browser.wait_for("document.getElementById('text').textContent.includes('quorla')", timeout=30)
            self.browser.evaluate('new Promise(r => setTimeout(r, 500))')
            self.assertEqual(self.browser.evaluate('Module._web_frame()'), 0)
            self.assertEqual(self.browser.evaluate("document.getElementById('again').textContent"), 'roll')
            self.browser.click('#again')
            self.browser.wait_for('Module._web_frame() > 3')
        finally:
            self.browser.call('Emulation.setEmulatedMedia', features=[])


class Frames(Page):
    def test_every_emulated_frame_is_drawn_once(self):
        self.start_roll()
        # However long a busy machine takes to draw them: what counts is that none is skipped or drawn twice.
        self.browser.wait_for('Module.page.drawn_frames().length > 40', timeout=60)
        drawn = self.browser.evaluate('Module.page.drawn_frames()')
        frames = [f for f, _ in drawn]
        self.assertGreater(len(frames), 40)
        self.assertEqual(frames, list(range(1, len(frames) + 1)))
        times = [t for _, t in drawn]
        self.assertEqual(len(set(times)), len(times), 'two frames drawn in one animation frame')

    def test_a_hidden_page_rolls_on_and_draws_nothing(self):
        self.start_roll()
        # Another tab in front hides the page.
        tab = self.browser.call('Target.createTarget', url='about:blank')['targetId']
        try:
            self.browser.wait_for('document.hidden', timeout=10)
            frame, drawn, asked = self.browser.evaluate(
                '[Module._web_frame(), Module.page.drawn_frames().length, Module.page.animation_frames()]')
            self.browser.evaluate('new Promise(r => setTimeout(r, 2500))')
            later, drawn_later, asked_later = self.browser.evaluate(
                '[Module._web_frame(), Module.page.drawn_frames().length, Module.page.animation_frames()]')
        finally:
            self.browser.call('Target.closeTarget', targetId=tab)
        self.assertEqual(drawn_later, drawn)
        self.assertLessEqual(asked_later - asked, 1, 'animation frames asked for while hidden')
        # The browser wakes a hidden page about once a second; the frames due by then have all gone by.
        self.assertGreater(later - frame, 70)
        self.browser.wait_for('!document.hidden && Module.page.drawn_frames().length > %d' % (drawn_later + 5))


if __name__ == '__main__':
    group = {'traces': Traces, 'canvas': Canvas, 'keys': Keys, 'documents': Documents, 'frames': Frames,
             'access': Access}[GROUP]
    suite = unittest.TestLoader().loadTestsFromTestCase(group)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
