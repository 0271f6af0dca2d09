# Headless chromium for the web page's tests and benchmark: a file server on
# 127.0.0.1 for the page and its documents, the browser started for real, and
# a small client of its DevTools protocol over one page's WebSocket.
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves files, lets any site read them, and sends /redirect/URL on to URL."""
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **{'.wasm': 'application/wasm'})

    def log_message(self, *args):
        pass

    def end_headers(self):
        self.send_header('Access-Control-Allow-Origin', '*')
        super().end_headers()

    def do_GET(self):
        if self.path.startswith('/redirect/'):
            self.send_response(302)
            self.send_header('Location', self.path[len('/redirect/'):])
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        super().do_GET()


class FileServer:
    """Serves directory on 127.0.0.1 at a port of its own, from a thread."""

    def __init__(self, directory):
        handler = functools.partial(QuietHandler, directory=directory)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = 'http://127.0.0.1:%d/' % self.server.server_address[1]

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """One headless chromium with one page, driven through the DevTools protocol."""

    def __init__(self, width=1280, height=800, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix='quorla-chromium-')
        flags = [
            'chromium', '--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
            '--no-default-browser-check', '--mute-audio', '--hide-scrollbars',
            '--force-device-scale-factor=1', '--window-size=%d,%d' % (width, height),
            '--remote-debugging-port=0', '--user-data-dir=' + self.profile, *extra_flags, 'about:blank',
        ]
        self.process = subprocess.Popen(flags, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + 30
        while not (os.path.exists(port_file) and open(port_file).read().count('\n') >= 1):
            if time.monotonic() > deadline or self.process.poll() is not None:
                self.close()
                raise RuntimeError('chromium did not start its DevTools server')
            time.sleep(0.05)
        self.port = int(open(port_file).read().split('\n')[0])
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/list' % self.port))
        page = next(t for t in targets if t['type'] == 'page')
        self.socket = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=60,
                                                   skip_utf8_validation=True)
        self.next_id = 0
        self.events = []
        self.call('Page.enable')
        self.call('Runtime.enable')

    def process_cpu_seconds(self):
        """The processor time of each of chromium's processes so far, by type, as chromium itself counts it."""
        version = json.load(urllib.request.urlopen('http://127.0.0.1:%d/json/version' % self.port))
        browser = websocket.create_connection(version['webSocketDebuggerUrl'], timeout=30)
        try:
            browser.send(json.dumps({'id': 1, 'method': 'SystemInfo.getProcessInfo'}))
            while True:
                reply = json.loads(browser.recv())
                if reply.get('id') == 1:
                    break
        finally:
            browser.close()
        seconds = {}
        for process in reply['result']['processInfo']:
            seconds[process['type']] = seconds.get(process['type'], 0) + process['cpuTime']
        return seconds

    def close(self):
        if getattr(self, 'socket', None):
            self.socket.close()
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def call(self, method, **params):
        """Sends one command and gives its result; events that come meanwhile are kept."""
        self.next_id += 1
        self.socket.settimeout(max(self.socket.gettimeout() or 0, 90))
        self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply['result']
            self.events.append(reply)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page, a promise's once it settles."""
        result = self.call('Runtime.evaluate', expression=expression, awaitPromise=True, returnByValue=True)
        if 'exceptionDetails' in result:
            raise RuntimeError('%s: %s' % (expression, result['exceptionDetails']))
        return result['result'].get('value')

    def open(self, url):
        """Loads the page at url and waits until it has loaded."""
        self.events = [e for e in self.events if e.get('method') != 'Page.loadEventFired']
        self.call('Page.navigate', url=url)
        self.wait_event('Page.loadEventFired')

    def wait_event(self, method, timeout=60):
        deadline = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event.get('method') == method:
                    return self.events.pop(i)
            if time.monotonic() > deadline:
                raise TimeoutError('no %s within %d s' % (method, timeout))
            self.socket.settimeout(max(0.1, deadline - time.monotonic()))
            self.events.append(json.loads(self.socket.recv()))

    def wait_for(self, expression, timeout=60):
        """Waits until a JavaScript expression is true in the page, looking at each animation frame."""
        script = '''new Promise((resolve, reject) => {
            const end = performance.now() + %d;
            const look = () => { let v; try { v = (%s); } catch (e) { v = false; }
                if (v) resolve(v); else if (performance.now() > end) reject(new Error('timed out'));
                else requestAnimationFrame(look); };
            look(); })''' % (timeout * 1000, expression)
        self.socket.settimeout(timeout + 30)
        try:
            return self.evaluate(script)
        except RuntimeError as error:
            raise TimeoutError('%s never held: %s' % (expression, error))

    def key(self, key, code, text='', modifiers=0, key_code=0):
        """Presses and releases one key, as the keyboard would."""
        self.call('Input.dispatchKeyEvent', type='keyDown' if text else 'rawKeyDown', key=key, code=code,
                  text=text, modifiers=modifiers, windowsVirtualKeyCode=key_code)
        self.call('Input.dispatchKeyEvent', type='keyUp', key=key, code=code, modifiers=modifiers,
                  windowsVirtualKeyCode=key_code)

    def click(self, selector):
        """Clicks the middle of the element selector names, as the mouse would."""
        box = self.evaluate('(() => { const r = document.querySelector(%s).getBoundingClientRect();'
                            ' return [r.x + r.width / 2, r.y + r.height / 2]; })()' % json.dumps(selector))
        for kind in ('mousePressed', 'mouseReleased'):
            self.call('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left', clickCount=1)

    def screenshot(self, path):
        data = self.call('Page.captureScreenshot', format='png')['data']
        with open(path, 'wb') as out:
            out.write(base64.b64decode(data))
