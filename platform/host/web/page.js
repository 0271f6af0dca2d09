// The page around the emulated PC: its canvas and buttons, its keys, the
// document it serves, and its runs of the reader. The PC calls in through
// Module.page (web_library.js); the page calls the PC's exports.
'use strict';

var Module = (function() {
  var params = new URLSearchParams(location.search);
  var headless = params.get('display') === 'none';
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', {alpha: false});
  context.imageSmoothingEnabled = false;
  var screen_box = document.getElementById('screen');
  var status_line = document.getElementById('status');
  var message = document.getElementById('message');
  var again = document.getElementById('again');
  var text_view = document.getElementById('text');
  var text_button = document.getElementById('show_text');
  var pause_button = document.getElementById('pause');
  var link = document.getElementById('link');
  var lines_region = document.getElementById('lines');
  var spoken_status = document.getElementById('spoken_status');
  var reduced_motion = matchMedia('(prefers-reduced-motion: reduce)').matches;
  var VGA_FRAME_MS = 1000 / 70.086;

  var PICTURE_WIDTH = 720, PICTURE_HEIGHT = 400, TALL_PICTURE_HEIGHT = 432;
  // Rows 0 to 26 of the screen, as the picture keeps them, apart from the canvas that shows 400 of their lines.
  var tall_canvas = document.createElement('canvas');
  tall_canvas.width = PICTURE_WIDTH;
  tall_canvas.height = TALL_PICTURE_HEIGHT;
  var tall_context = tall_canvas.getContext('2d', {alpha: false});
  var CHUNK_SIZE = 1 << 16;

  function say(text) {
    message.textContent = text;
  }

  // ---- The display's refresh, from the animation frames seen while the roll waits for them:
  // the page asks for none while nothing moves.

  var intervals = [];
  var last_frame_time = null;
  var animation_frames = 0;   // callbacks asked for, for the tests

  function measured_rate() {
    if (intervals.length < 6)
      return 0;
    var sorted = intervals.slice().sort(function(a, b) { return a - b; });
    return Math.round(1000 / sorted[sorted.length >> 1]);
  }

  // Asks for an animation frame, and learns the refresh from the ones that follow each other.
  function animation_frame(callback) {
    animation_frames++;
    requestAnimationFrame(function(time) {
      if (last_frame_time !== null && !document.hidden && time - last_frame_time < 100) {
        intervals.push(time - last_frame_time);
        if (intervals.length > 30)
          intervals.shift();
      }
      last_frame_time = time;
      callback(time);
    });
  }
  document.addEventListener('visibilitychange', function() { last_frame_time = null; });

  // The refresh is learnt from the first animation frames after the page loads, before a roll needs it; once one
  // runs, the frames it waits for go on teaching it.
  function watch_refresh() {
    if (intervals.length < 12 && !running)
      animation_frame(watch_refresh);
  }

  // ---- Frames: the wait for an animation frame, and the picture on the canvas.

  var frame_waiter = null;   // {due, resolve} while the PC waits for a frame
  var drawn = [];            // [emulated frame number, animation frame time] as drawn, for the tests
  var frame_time = 0;        // the moment of the animation frame being drawn
  var first_frame_at = null;
  var first_drawn = -1;      // the preset row scan of the picture on the canvas; -1 when the canvas shows none
  var changed_lines = null;  // the lines of the tall picture the last picture changed

  function frame_wait_step() {
    if (!frame_waiter)
      return;
    if (document.hidden) {
      var waiter = frame_waiter;
      setTimeout(function() {
        if (frame_waiter !== waiter)
          return;
        frame_waiter = null;
        waiter.resolve(document.hidden ? -performance.now() : performance.now());
      }, Math.max(0, waiter.due - performance.now()));
      return;
    }
    animation_frame(function(time) {
      var waiter = frame_waiter;
      if (!waiter || document.hidden)
        return;
      if (time >= waiter.due) {
        frame_waiter = null;
        frame_time = time;
        waiter.resolve(time);
      } else {
        frame_wait_step();
      }
    });
  }
  document.addEventListener('visibilitychange', function() {
    // A wait begun for the other state ends now, and the PC paces afresh.
    if (frame_waiter) {
      var waiter = frame_waiter;
      frame_waiter = null;
      waiter.resolve(document.hidden ? -performance.now() : performance.now());
    }
  });

  // Gives the canvas the largest 4:3 area that fits, in device pixels, so that the browser scales nothing after.
  function fit_canvas() {
    var ratio = window.devicePixelRatio || 1;
    var width = Math.floor(screen_box.clientWidth * ratio), height = Math.floor(screen_box.clientHeight * ratio);
    var shown_height = Math.max(1, Math.min(height, Math.floor(width * 3 / 4)));
    var shown_width = Math.max(1, Math.min(width, Math.round(shown_height * 4 / 3)));
    if (canvas.width !== shown_width || canvas.height !== shown_height) {
      canvas.width = shown_width;
      canvas.height = shown_height;
      context.imageSmoothingEnabled = false;
      // The canvas was cleared: the picture shown last is drawn again whole, and the blink's phases anew, the one
      // shown now first (the picture kept may be of the other).
      if (first_drawn >= 0) {
        var first = first_drawn;
        first_drawn = -1;
        draw_lines(first, 0, PICTURE_HEIGHT);
        first_drawn = first;
      }
      if (still) {
        still.phases = {};
        draw_still(still.shown);
      }
    }
    // Placed on whole device pixels, so that nothing resamples the picture on its way to the screen.
    canvas.style.left = Math.floor((width - shown_width) / 2) / ratio + 'px';
    canvas.style.top = Math.floor((height - shown_height) / 2) / ratio + 'px';
    canvas.style.width = shown_width / ratio + 'px';
    canvas.style.height = shown_height / ratio + 'px';
  }

  // The first device row of the canvas that shows picture line line or one below it.
  function device_row(line) {
    return Math.max(0, Math.ceil(line * canvas.height / PICTURE_HEIGHT - 0.5));
  }

  // Draws lines from to before to of the picture whose first line is first in the tall picture, each device pixel
  // the dot under its middle. A pixel's middle on the edge between two dots takes the later one, so the source is
  // shifted by half a pixel's share of a dot, which breaks each tie that way and moves nothing else.
  function draw_lines(first, from, to) {
    var top = device_row(from), bottom = device_row(to), y_scale = canvas.height / PICTURE_HEIGHT;
    if (bottom > top)
      context.drawImage(tall_canvas, 0.5 / canvas.width, first + top / y_scale + 0.5 / canvas.height, PICTURE_WIDTH,
                        (bottom - top) / y_scale, 0, top, canvas.width, bottom - top);
  }

  // The screen's area changes with the window, the full screen and the bar's rows.
  new ResizeObserver(fit_canvas).observe(screen_box);

  // The whole page goes full screen, so that its buttons stay at hand on a touch screen.
  function toggle_full_screen() {
    if (document.fullscreenElement)
      document.exitFullscreen();
    else if (document.body.requestFullscreen)
      document.body.requestFullscreen().catch(function() {});
  }

  // ---- Keys, queued as the PC's keyboard buffer holds them.

  var keys = [];
  var key_waiter = null;
  var key_out = 0, key_name = 0, key_code = 0;   // the PC's memory for a key's meaning, and its names
  var KEY_NAME_SIZE = 64;
  var encoder = new TextEncoder();

  // Text as a C string in size bytes at pointer, cut to fit: no key's name that means something is that long.
  function put_string(text, pointer, size) {
    var bytes = encoder.encode(text).subarray(0, (size || KEY_NAME_SIZE) - 1);
    Module.HEAPU8.set(bytes, pointer);
    Module.HEAPU8[pointer + bytes.length] = 0;
  }

  function queue_keys(values) {
    for (var i = 0; i < values.length; i++)
      keys.push(values[i]);
    if (key_waiter && keys.length) {
      var wake = key_waiter;
      key_waiter = null;
      wake(keys.shift());
    }
  }

  function ask_break() {
    if (!running)
      return;
    Module._web_break();
    if (key_waiter) {
      var wake = key_waiter;
      key_waiter = null;
      wake(-1);
    }
  }

  // What a key press means on the PC: the count of its values (0x81: a break, 0x90: full screen), then the values.
  function key_meaning(key, code, shift, ctrl, alt) {
    // Called directly: ccall, made while a run waits, would take this call for a part of the run.
    put_string(key, key_name);
    put_string(code, key_code);
    Module._web_key_meaning(key_name, key_code, shift, ctrl, alt, key_out);
    return Array.from(Module.HEAPU8.subarray(key_out, key_out + 3));
  }

  // Controls keep their own keys: Enter and space press a button, and the text scrolls and is searched.
  function own_keys(target, key) {
    if (target === text_view || target.tagName === 'INPUT')
      return true;
    return (target.tagName === 'BUTTON' || target.tagName === 'A') && (key === 'Enter' || key === ' ');
  }

  document.addEventListener('keydown', function(event) {
    // Tab moves between the picture and the controls, never to the PC, so that no one is held in the page.
    if (headless || !key_out || event.key === 'Tab' || own_keys(event.target, event.key))
      return;
    if (!running && !opening && !again.hidden && event.key === 'Enter' && !event.altKey) {
      // After the end, Enter rolls the document again, as the button does.
      event.preventDefault();
      roll_again();
      return;
    }
    var meaning = key_meaning(event.key, event.code, event.shiftKey, event.ctrlKey, event.altKey);
    var count = meaning[0];
    if (count === 0x81) {
      ask_break();
    } else if (count === 0x90) {
      toggle_full_screen();
    } else if (count > 0) {
      if (running)
        queue_keys(meaning.slice(1, 1 + count));
    } else {
      return;
    }
    // Keys that reach the PC do nothing else; function keys keep their meaning for the browser as well.
    if (!/^F\d+$/.test(event.key))
      event.preventDefault();
  });

  var roll_controls = ['faster', 'slower', 'pause', 'stop'].map(function(id) { return document.getElementById(id); });

  function button(id, value) {
    document.getElementById(id).addEventListener('click', function() {
      if (running)
        queue_keys([value]);
    });
  }
  button('faster', 0x2B);
  button('slower', 0x2D);
  button('pause', 0x20);
  button('stop', 0x1B);
  document.getElementById('full').addEventListener('click', toggle_full_screen);

  // The controls of a roll act only while one is under way; focus on one of them goes to "roll again" after.
  function enable_roll_controls(on) {
    var focused = roll_controls.indexOf(document.activeElement) >= 0;
    roll_controls.forEach(function(control) { control.disabled = !on; });
    if (!on) {
      show_paused(false);
      if (focused && !again.hidden)
        again.focus();
    }
  }

  function show_paused(paused) {
    var pressed = paused ? 'true' : 'false';
    if (pause_button.getAttribute('aria-pressed') !== pressed) {
      pause_button.setAttribute('aria-pressed', pressed);
      pause_button.textContent = paused ? 'resume' : 'pause';
      pause_button.title = paused ? 'resume (space)' : 'pause (space)';
    }
  }

  // ---- Documents: the sample, a file dropped or picked, or ?doc=URL.

  // The source that the emulated DOS reads the page's document from, a chunk at a time as the reader
  // reads. Its start is kept, for the look at its first block before the reader opens it again.
  var HEAD_KEPT = 1 << 16;

  function stream_source(name, size, next_chunk) {
    var head = new Uint8Array(0);
    var chunk = new Uint8Array(0), chunk_start = 0, fetched = 0, ended = false, failed = false;
    return {
      name: name,
      size: size,
      ready: function(position) { return ended || failed || position < fetched; },
      fill: function() {
        return next_chunk().then(function(bytes) {
          if (bytes === null) {
            ended = true;
            return;
          }
          if (fetched < HEAD_KEPT) {
            var kept = new Uint8Array(Math.min(HEAD_KEPT, fetched + bytes.length));
            kept.set(head);
            kept.set(bytes.subarray(0, kept.length - fetched), fetched);
            head = kept;
          }
          chunk = bytes;
          chunk_start = fetched;
          fetched += bytes.length;
        }, function() { failed = true; });
      },
      // Copies up to length bytes from position; the count, 0 at the end, -1 when they cannot be had.
      take: function(buffer, offset, length, position) {
        var from, at;
        if (position < head.length) {
          from = head;
          at = position;
        } else if (position >= chunk_start && position < fetched) {
          from = chunk;
          at = position - chunk_start;
        } else {
          return position >= fetched && !failed ? 0 : -1;
        }
        var count = Math.min(length, from.length - at);
        buffer.set(from.subarray(at, at + count), offset);
        return count;
      },
    };
  }

  function file_source(file) {
    var position = 0;
    return stream_source(file.name, file.size, function() {
      if (position >= file.size)
        return Promise.resolve(null);
      var end = Math.min(file.size, position + CHUNK_SIZE);
      var part = file.slice(position, end);
      position = end;
      return part.arrayBuffer().then(function(buffer) { return new Uint8Array(buffer); });
    });
  }

  // Opens the URL, one of this site's only; resolves with a source, or rejects with what went wrong in words.
  function url_source(url, given) {
    // A redirect to another site fails the fetch, and a response from one is refused as well.
    return fetch(url.href, {mode: 'same-origin', credentials: 'same-origin'}).then(function(response) {
      if (response.url && new URL(response.url).origin !== location.origin)
        throw new Error('cannot open ' + given + ': it comes from another site');
      if (!response.ok)
        throw new Error('cannot open ' + given + ': ' + response.status + ' ' + response.statusText);
      // A length sent for a compressed body is the compressed one, so it tells nothing then.
      var length = response.headers.get('Content-Length');
      var size = length !== null && !response.headers.get('Content-Encoding') ? Number(length) : 0;
      var reader = response.body.getReader();
      function next_chunk() {
        return reader.read().then(function(part) {
          if (part.done)
            return null;
          return part.value.length ? part.value : next_chunk();
        });
      }
      return stream_source(url_name(url), size, next_chunk);
    }, function(error) {
      throw new Error('cannot open ' + given + ': it is not on this site, or cannot be reached (' + error.message + ')');
    });
  }

  // The document's name: the last part of the URL's path, its escapes decoded once.
  function url_name(url) {
    var part = url.pathname.split('/').pop() || 'document';
    try {
      return decodeURIComponent(part);
    } catch (e) {
      return part;
    }
  }

  // ?doc= as this site's URL; throws, in words, when it names another site's.
  function document_url(text) {
    var url;
    try {
      url = new URL(text, location.href);
    } catch (e) {
      throw new Error('doc= takes a URL, not "' + text + '"');
    }
    if (url.origin !== location.origin)
      throw new Error('doc= takes a document of this site only, not one of ' + url.origin);
    return url;
  }

  // The whole document, for the text shown in place of the picture: its bytes, or null when they cannot be had.
  function document_bytes(what) {
    if (!what) {
      try {
        return Promise.resolve(Module.FS.readFile('/sample/quorla.doc'));
      } catch (e) {
        return Promise.resolve(null);
      }
    }
    return what.bytes().then(function(buffer) { return new Uint8Array(buffer); }, function() { return null; });
  }

  // The document's text in its own characters: UTF-8 text as it is, else its bytes as the code page draws them.
  function document_text(bytes, code_page) {
    if (reading() !== 2) {
      try {
        return new TextDecoder('utf-8', {fatal: true}).decode(bytes);
      } catch (e) {
        if (reading() === 1)
          return new TextDecoder('utf-8').decode(bytes);
      }
    }
    var table = Module._web_code_page_unicode(code_page) || Module._web_code_page_unicode(437);
    var unicode = new Uint32Array(Module.HEAPU8.buffer, table, 256);
    var parts = [];
    for (var i = 0; i < bytes.length; i += 8192) {
      var codes = [];
      var end = Math.min(bytes.length, i + 8192);
      for (var j = i; j < end; j++) {
        var byte = bytes[j];
        // Line ends and tabs stay what they are in text.
        codes.push(byte === 10 || byte === 13 || byte === 9 ? byte : byte === 0 ? 32 : unicode[byte]);
      }
      parts.push(String.fromCodePoint.apply(null, codes));
    }
    return parts.join('').replace(/\r\n?/g, '\n');
  }

  var TEXT_SHOWN_MAX = 8 << 20;
  var text_for = undefined;   // what the text shown is of

  function show_text(on) {
    text_button.setAttribute('aria-pressed', on ? 'true' : 'false');
    text_view.hidden = !on;
    canvas.hidden = on;
    if (!on || text_for === current)
      return;
    text_for = current;
    text_view.textContent = 'reading the document\u2026';
    var what = current;
    document_bytes(what).then(function(bytes) {
      if (text_for !== what)
        return;
      if (bytes === null) {
        text_view.textContent = 'the document cannot be read again here';
        return;
      }
      var cut = bytes.length > TEXT_SHOWN_MAX;
      text_view.textContent = document_text(cut ? bytes.subarray(0, TEXT_SHOWN_MAX) : bytes, code_page_shown) +
                              (cut ? '\n\u2026 (the first ' + (TEXT_SHOWN_MAX >> 20) + ' MB)' : '');
    });
  }
  text_button.addEventListener('click', function() { show_text(text_view.hidden); });

  // How the document is read: 0 as found, as quorla reads a file named to it (plain UTF-8
  // text as text, anything else as its bytes), 1 as text, 2 as its bytes (&text=1 or &text=0).
  function reading() {
    var asked = params.get('text');
    return asked === null ? 0 : asked !== '0' ? 1 : 2;
  }

  // The code page asked for (&codepage=N), 0 for the one that shows the most of the text.
  function code_page_asked() {
    return Number(params.get('codepage')) >>> 0;
  }

  // ---- Runs.

  var running = false;     // a run of the reader is under way
  var opening = false;     // the document of the next run is being opened
  var current = null;     // what the page rolls: {source_of: () => Promise<source>, name, url}; null for the sample
  var serving = null;     // the source of the run under way
  var next_run = null;    // the one to start once the run under way has ended
  var status_text = '', spoken_text = '';
  var code_page_shown = 437, step_shown = 1;

  // The status line, and for a screen reader the same words without the share shown, said only when they change.
  function set_status(text, spoken) {
    if (text !== status_text) {
      status_text = text;
      status_line.textContent = text;
    }
    if (spoken === undefined)
      spoken = text;
    if (spoken !== spoken_text) {
      spoken_text = spoken;
      spoken_status.textContent = spoken;
    }
  }

  function document_name() {
    return current ? current.name : 'quorla.doc';
  }

  // ---- The lines as they come into view, for a screen reader: a few times a second at most, never a frame's worth.

  var LINES_EVERY_MS = 600, LINES_HELD_MAX = 40;
  var lines_pending = [], lines_timer = null, last_shown_bytes = -1, row_text = 0, ROW_TEXT_SIZE = 4096;

  // Lines have come into view, now that shown bytes of what the reader is served are: a document read as text
  // says them in its own characters, one read as its bytes as the screen's incoming row shows them.
  function lines_came_in(shown) {
    var came = [], length;
    while (came.length < LINES_HELD_MAX && (length = Module._web_line_shown(shown, row_text, ROW_TEXT_SIZE)) >= 0)
      came.push(row_string(length));
    if (length === -2)
      came = [row_string(Module._web_row_text(25, row_text, ROW_TEXT_SIZE))];
    came.forEach(function(text) {
      text = text.replace(/\s+$/, '');
      if (text)
        lines_pending.push(text);
    });
    if (lines_pending.length > LINES_HELD_MAX)
      lines_pending.splice(0, lines_pending.length - LINES_HELD_MAX);
    if (lines_pending.length && lines_timer === null)
      lines_timer = setTimeout(say_lines, LINES_EVERY_MS);
  }

  function row_string(length) {
    return new TextDecoder().decode(Module.HEAPU8.subarray(row_text, row_text + length));
  }

  function say_lines() {
    lines_timer = null;
    if (!lines_pending.length)
      return;
    // A line an element, so that each is said as a line of its own.
    lines_region.replaceChildren.apply(lines_region, lines_pending.map(function(line) {
      var element = document.createElement('div');
      element.textContent = line;
      element.dir = 'auto';   // a Hebrew or Arabic line reads right to left, as its first strong letter says
      return element;
    }));
    lines_pending = [];
  }

  // ---- The screen after the end: still but for the cursor's blink, drawn at each change of its phase. Blinking
  // that goes on past five seconds distracts a reader who cannot stop it, and each change costs the browser a whole
  // new frame: after five seconds (at once with reduced motion) the cursor and any blinking text stay shown, and
  // the page asks for nothing more.

  var BLINK_FOR_MS = 5000;
  // {frame, at, until, timer, phases, shown}: the screen's frame number, the moment it was drawn, the blink's end,
  // and the frame shown now
  var still = null;

  // The first frame from this one on in which the cursor and blinking text are shown.
  function steady_frame(frame) {
    return Math.ceil(frame / 32) * 32;
  }

  // Draws the still screen at frame; gives the next frame that looks otherwise, 0 for none. Each phase of the
  // blink is drawn by the PC once and kept: after that a change of phase copies only the lines that change.
  function draw_still(frame) {
    var phase = Module._web_still_phase(frame), kept = still.phases[phase];
    still.shown = frame;
    if (kept) {
      var top = device_row(still.from), bottom = device_row(still.to);
      if (bottom > top)
        context.drawImage(kept.canvas, 0, top, canvas.width, bottom - top, 0, top, canvas.width, bottom - top);
      return kept.next_after(frame);
    }
    changed_lines = null;
    var next = Module._web_show_still(frame);
    if (changed_lines && first_drawn >= 0) {
      still.from = Math.min(still.from, Math.max(0, changed_lines[0] - first_drawn));
      still.to = Math.max(still.to, Math.min(PICTURE_HEIGHT, changed_lines[1] - first_drawn));
    }
    var copy = document.createElement('canvas');
    copy.width = canvas.width;
    copy.height = canvas.height;
    copy.getContext('2d', {alpha: false}).drawImage(canvas, 0, 0);
    still.phases[phase] = {canvas: copy, next_after: function(f) { return next ? Module._web_still_next(f) : 0; }};
    return next;
  }

  function show_still_from(frame) {
    stop_still();
    still = {frame: frame, at: performance.now(), until: performance.now() + (reduced_motion ? 0 : BLINK_FOR_MS),
             timer: null, phases: {}, from: PICTURE_HEIGHT, to: 0};
    still_at(frame);
  }

  // Draws the still screen at frame, and the blink's next change while it lasts.
  function still_at(frame) {
    if (performance.now() >= still.until)
      draw_still(steady_frame(frame));
    else
      blink_next(draw_still(frame));
  }

  function blink_next(next_frame) {
    if (!still || !next_frame || document.hidden)
      return;
    var record = still;
    var wait = (next_frame - record.frame) * VGA_FRAME_MS - (performance.now() - record.at);
    record.timer = setTimeout(function() {
      animation_frame(function() {
        if (still !== record)
          return;
        var frame = record.frame + Math.max(0, Math.round((performance.now() - record.at) / VGA_FRAME_MS));
        still_at(Math.max(frame, next_frame));
      });
    }, Math.max(0, wait));
  }

  function stop_still() {
    if (still && still.timer !== null)
      clearTimeout(still.timer);
    still = null;
  }
  document.addEventListener('visibilitychange', function() {
    if (still && !document.hidden) {
      clearTimeout(still.timer);
      var frame = still.frame + Math.round((performance.now() - still.at) / VGA_FRAME_MS);
      still.frame = frame;
      still.at = performance.now();
      still_at(frame);
    }
  });

  // ---- The link to this roll as it is set.

  function update_link() {
    var url = new URL(location.pathname, location.href);
    if (current && current.url)
      url.searchParams.set('doc', current.url.pathname + current.url.search);
    if (step_shown > 1)
      url.searchParams.set('step', step_shown);
    url.searchParams.set('codepage', code_page_shown);
    if (params.get('text') !== null)
      url.searchParams.set('text', params.get('text'));
    if (link.href !== url.href)
      link.href = url.href;
  }
  link.addEventListener('click', function(event) {
    event.preventDefault();
    update_link();
    if (navigator.clipboard)
      navigator.clipboard.writeText(link.href).then(function() { set_status(status_text + ' \u2014 link copied'); },
                                                     function() {});
  });

  function run(what) {
    if (running || opening) {
      // A new document ends the roll under way at once, as a break would, or takes the place of one being opened.
      next_run = what;
      ask_break();
      return;
    }
    current = what;
    canvas.setAttribute('aria-label', document_name());
    again.hidden = true;
    again.textContent = 'roll again';
    stop_still();
    say('');
    if (!text_view.hidden)
      show_text(true);
    opening = true;
    var opened = what ? what.source_of() : Promise.resolve(null);
    opened.then(function(source) { return {source: source, error: null}; },
                function(error) { return {source: null, error: error}; })
      .then(function(result) {
        opening = false;
        if (next_run !== null) {
          var next = next_run;
          next_run = null;
          run(next);
          return;
        }
        serving = result.source;
        // A document that cannot be had is not served: the reader finds none and ends at once, and the page says why.
        if (result.error)
          say(result.error.message);
        start(what !== null, null);
      });
  }

  function roll_again() {
    run(current);
  }

  // The roll's step asked for (&step=N): the '+' keys that bring it there from 1.
  function step_keys() {
    var step = Number(params.get('step')), keys_needed = [];
    for (var s = 1; s < step && s < 16; s *= 2)
      keys_needed.push(0x2B);
    return keys_needed;
  }

  function start(page_document, key_bytes) {
    running = true;
    keys = [];
    last_shown_bytes = -1;
    if (key_bytes === null) {
      enable_roll_controls(true);
      queue_keys(step_keys());
    }
    var pointer = 0;
    if (key_bytes) {
      pointer = Module._malloc(key_bytes.length + 1);
      Module.HEAPU8.set(key_bytes, pointer);
    }
    set_status(document_name());
    var name = page_document ? Module._malloc(KEY_NAME_SIZE * 4) : 0;
    if (name)
      put_string(current.name, name, KEY_NAME_SIZE * 4);
    var done = Module.ccall('web_run', 'number', ['number', 'number', 'number', 'number', 'number', 'number'],
                            [name, reading(), code_page_asked(), key_bytes ? 1 : 0, pointer,
                             key_bytes ? key_bytes.length : 0],
                            {async: true});
    Promise.resolve(done).then(function(status) {
      if (pointer)
        Module._free(pointer);
      if (name)
        Module._free(name);
      running = false;
      finished(status, key_bytes !== null);
    }, function(error) {
      running = false;
      say('quorla stopped: ' + (error && error.message || error));
    });
  }

  function finished(status, was_headless) {
    if (was_headless) {
      var pointer = Module._web_trace(), length = Module._web_trace_length();
      var text = '';
      for (var i = 0; i < length; i += 8192)
        text += String.fromCharCode.apply(null, Module.HEAPU8.subarray(pointer + i, pointer + Math.min(length, i + 8192)));
      var trace = document.getElementById('trace');
      trace.textContent = text;
      trace.dataset.status = status;
      return;
    }
    if (next_run !== null) {
      var what = next_run;
      next_run = null;
      run(what);
      return;
    }
    if (status === 255 && !message.textContent)
      say('cannot open ' + document_name());
    again.hidden = status === 255;
    enable_roll_controls(false);
    say_lines();
    var words = document_name() + ' \u2014 code page ' + code_page_shown + ' \u2014 ' +
                (status === 0 ? 'ended' : status === 255 ? 'not opened' : 'stopped by a break');
    // What the code page could not show, in the words quorla says it in.
    var notice = Module._web_notice(), end = notice;
    while (Module.HEAPU8[end])
      end++;
    if (end > notice)
      words += ' \u2014 ' + new TextDecoder().decode(Module.HEAPU8.subarray(notice, end));
    set_status(words);
    if (status !== 255)
      show_still_from(Module._web_frame() + 1);
  }

  again.addEventListener('click', roll_again);

  function roll_file(file) {
    run({name: file.name, source_of: function() { return Promise.resolve(file_source(file)); },
         bytes: function() { return file.arrayBuffer(); }});
  }

  document.getElementById('open').addEventListener('click', function() { document.getElementById('file').click(); });
  document.getElementById('file').addEventListener('change', function(event) {
    if (event.target.files.length)
      roll_file(event.target.files[0]);
    event.target.value = '';
  });
  document.addEventListener('dragover', function(event) {
    event.preventDefault();
    document.body.classList.add('dropping');
  });
  document.addEventListener('dragleave', function() { document.body.classList.remove('dropping'); });
  document.addEventListener('drop', function(event) {
    event.preventDefault();
    document.body.classList.remove('dropping');
    if (event.dataTransfer.files.length)
      roll_file(event.dataTransfer.files[0]);
  });

  // Two hex digits a key, as redirected standard input gives the bytes; null when the text is not that.
  function hex_bytes(text) {
    if (text.length % 2 || /[^0-9a-fA-F]/.test(text))
      return null;
    var bytes = new Uint8Array(text.length / 2);
    for (var i = 0; i < bytes.length; i++)
      bytes[i] = parseInt(text.substr(2 * i, 2), 16);
    return bytes;
  }

  // The page's icon: a glyph of its own font, as the VGA draws it.
  function set_icon() {
    var glyph = Module._web_glyph(0x02);
    var icon = document.createElement('canvas');
    icon.width = icon.height = 16;
    var icon_context = icon.getContext('2d');
    icon_context.fillStyle = '#aa00aa';
    icon_context.fillRect(0, 0, 16, 16);
    icon_context.fillStyle = '#ffff55';
    for (var line = 0; line < 16; line++)
      for (var dot = 0; dot < 8; dot++)
        if (Module.HEAPU8[glyph + line] >> (7 - dot) & 1)
          icon_context.fillRect(dot + 4, line, 1, 1);
    document.getElementById('icon').href = icon.toDataURL();
  }

  function begin() {
    key_out = Module._malloc(4);
    key_name = Module._malloc(KEY_NAME_SIZE);
    key_code = Module._malloc(KEY_NAME_SIZE);
    row_text = Module._malloc(ROW_TEXT_SIZE);
    var text = params.get('doc');
    var what = null;
    if (text !== null) {
      var url;
      try {
        url = document_url(text);
      } catch (error) {
        say(error.message);
        if (headless) {
          document.getElementById('trace').dataset.status = 255;
          return;
        }
        enable_roll_controls(false);
        set_status('no document');
        return;
      }
      what = {
        name: url_name(url),
        url: url,
        source_of: function() { return url_source(url, text); },
        bytes: function() {
          return fetch(url.href, {mode: 'same-origin', credentials: 'same-origin'}).then(function(response) {
            if (!response.ok)
              throw new Error(response.status);
            return response.arrayBuffer();
          });
        },
      };
    }
    if (!headless) {
      set_icon();
      update_link();
      if (reduced_motion) {
        // Nothing moves until asked: the document's text is shown, and "roll" starts the roll.
        current = what;
        canvas.setAttribute('aria-label', document_name());
        enable_roll_controls(false);
        again.textContent = 'roll';
        again.hidden = false;
        set_status(document_name() + ' \u2014 not rolling');
        show_text(true);
        return;
      }
      run(what);
      return;
    }
    var key_bytes = hex_bytes(params.get('keys') || '');
    if (key_bytes === null) {
      say('keys= takes two hex digits a key, not "' + params.get('keys') + '"');
      return;
    }
    current = what;
    var opened = what ? what.source_of() : Promise.resolve(null);
    opened.then(function(source) { serving = source; }, function(error) { serving = null; say(error.message); })
      .then(function() { start(what !== null, key_bytes); });
  }

  if (!headless) {
    fit_canvas();
    animation_frame(watch_refresh);
  } else {
    document.getElementById('bar').hidden = true;
    screen_box.hidden = true;
  }

  return {
    onRuntimeInitialized: function() {
      try {
        begin();
      } catch (error) {
        say('quorla cannot start: ' + error.message);
      }
    },
    onAbort: function(what) { say('quorla stopped: ' + what); },
    page: {
      next_frame: function(due) {
        return new Promise(function(resolve) {
          frame_waiter = {due: due, resolve: resolve};
          frame_wait_step();
        });
      },
      refresh_rate: measured_rate,
      show_picture: function(heap, dots, first, frame, changed_from, changed_to) {
        // The tall picture goes in only where it has changed; each frame shows its lines from the preset row scan on,
        // and a frame of the same lines only those that changed, so that a blink alone costs little.
        var from = 0, to = PICTURE_HEIGHT;
        if (dots) {
          var image = new ImageData(new Uint8ClampedArray(heap.buffer, dots, PICTURE_WIDTH * TALL_PICTURE_HEIGHT * 4),
                                    PICTURE_WIDTH, TALL_PICTURE_HEIGHT);
          tall_context.putImageData(image, 0, 0, 0, changed_from, PICTURE_WIDTH, changed_to - changed_from);
          changed_lines = [changed_from, changed_to];
          if (first === first_drawn) {
            from = Math.max(0, changed_from - first);
            to = Math.min(PICTURE_HEIGHT, changed_to - first);
          }
        } else if (first === first_drawn) {
          to = 0;
        }
        if (to > from)
          draw_lines(first, from, to);
        first_drawn = first;
        if (first_frame_at === null)
          first_frame_at = performance.now();
        if (running && drawn.length < 100000)
          drawn.push([frame, frame_time]);
      },
      status: function(name, read, size, shown, scroll_step, paused, code_page) {
        if (shown !== last_shown_bytes) {
          // Bytes have gone into the screen's rows: a line has come into the incoming row.
          if (last_shown_bytes >= 0)
            lines_came_in(shown);
          last_shown_bytes = shown;
        }
        var parts = [name], words = [name, 'code page ' + code_page];
        if (size > 0)
          parts.push(Math.floor(Math.min(shown, size) * 100 / size) + '% shown');
        else if (size < 0)
          parts.push(Math.floor(shown / 1024) + ' KiB shown');
        parts.push('code page ' + code_page);
        if (scroll_step > 0) {
          var speed = scroll_step + ' scan line' + (scroll_step === 1 ? '' : 's') + ' a frame';
          parts.push(speed);
          words.push(speed);
        }
        if (paused) {
          parts.push('paused');
          words.push('paused');
        }
        set_status(parts.join(' \u2014 '), words.join(' \u2014 '));
        show_paused(paused);
        if (code_page !== code_page_shown || (scroll_step > 0 && scroll_step !== step_shown)) {
          code_page_shown = code_page;
          if (scroll_step > 0)
            step_shown = scroll_step;
          update_link();
        }
      },
      run_ended: function(status) {},
      key_ready: function() { return keys.length > 0; },
      next_key: function() {
        if (keys.length)
          return Promise.resolve(keys.shift());
        return new Promise(function(wake) { key_waiter = wake; });
      },
      document_source: function() { return serving; },
      waiting_for_key: function() { return key_waiter !== null; },
      key_meaning: key_meaning,
      // For the tests and the benchmark: what has been drawn, when the first frame was, the animation frames asked for.
      drawn_frames: function() { return drawn; },
      first_frame_at: function() { return first_frame_at; },
      animation_frames: function() { return animation_frames; },
    },
  };
})();
