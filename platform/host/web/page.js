// The page around the emulated PC: its canvas and buttons, its keys, the
// document it serves, and its runs of the reader. The PC calls in through
// Module.page (web_library.js); the page calls the PC's exports.
'use strict';

var Module = (function() {
  var params = new URLSearchParams(location.search);
  var headless = params.get('display') === 'none';
  var canvas = document.getElementById('canvas');
  var context = canvas.getContext('2d', {alpha: false});
  var screen_box = document.getElementById('screen');
  var status_line = document.getElementById('status');
  var message = document.getElementById('message');
  var again = document.getElementById('again');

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

  // ---- The display's refresh, from the animation frames seen since the page began.

  var intervals = [];
  var last_frame_time = null;

  function measured_rate() {
    if (intervals.length < 6)
      return 0;
    var sorted = intervals.slice().sort(function(a, b) { return a - b; });
    return Math.round(1000 / sorted[sorted.length >> 1]);
  }

  function watch_refresh(time) {
    if (last_frame_time !== null && !document.hidden) {
      intervals.push(time - last_frame_time);
      if (intervals.length > 30)
        intervals.shift();
    }
    last_frame_time = time;
    requestAnimationFrame(watch_refresh);
  }
  document.addEventListener('visibilitychange', function() { last_frame_time = null; });

  // ---- Frames: the wait for an animation frame, and the picture on the canvas.

  var frame_waiter = null;   // {due, resolve} while the PC waits for a frame
  var drawn = [];            // [emulated frame number, animation frame time] as drawn, for the tests
  var frame_time = 0;        // the moment of the animation frame being drawn
  var first_frame_at = null;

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
    requestAnimationFrame(function(time) {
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

  // Grows the canvas to the largest 4:3 area that fits, in whole steps of its scan lines where one fits.
  function fit_canvas() {
    var ratio = window.devicePixelRatio || 1;
    var width = screen_box.clientWidth * ratio, height = screen_box.clientHeight * ratio;
    var step = Math.floor(Math.min(height / PICTURE_HEIGHT, width * 3 / (4 * PICTURE_HEIGHT)));
    var shown_height = step >= 1 ? PICTURE_HEIGHT * step : Math.min(height, width * 3 / 4);
    var shown_width = Math.round(shown_height * 4 / 3);
    canvas.style.width = shown_width / ratio + 'px';
    canvas.style.height = shown_height / ratio + 'px';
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

  document.addEventListener('keydown', function(event) {
    if (headless || !key_out || event.target.tagName === 'INPUT')
      return;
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

  function button(id, value) {
    document.getElementById(id).addEventListener('click', function(event) {
      event.currentTarget.blur();
      if (running)
        queue_keys([value]);
    });
  }
  button('faster', 0x2B);
  button('slower', 0x2D);
  button('pause', 0x20);
  button('stop', 0x1B);
  document.getElementById('full').addEventListener('click', toggle_full_screen);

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

  // Opens the URL; resolves with a source, or rejects with what went wrong in words.
  function url_source(url) {
    var name = decodeURIComponent(new URL(url, location.href).pathname.split('/').pop() || url);
    return fetch(url, {credentials: 'same-origin'}).then(function(response) {
      if (!response.ok)
        throw new Error('cannot open ' + url + ': ' + response.status + ' ' + response.statusText);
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
      return stream_source(name, size, next_chunk);
    }, function(error) {
      throw new Error('cannot open ' + url + ': ' + error.message);
    });
  }

  // How the document is read: 0 as found, as quorla reads a file named to it (plain UTF-8
  // text as text, anything else as its bytes), 1 as text, 2 as its bytes (&text=1 or &text=0).
  function reading() {
    var asked = params.get('text');
    return asked === null ? 0 : asked !== '0' ? 1 : 2;
  }

  // ---- Runs.

  var running = false;     // a run of the reader is under way
  var opening = false;     // the document of the next run is being opened
  var current = null;     // what the page rolls: {source_of: () => Promise<source>, name}; null for the sample
  var serving = null;     // the source of the run under way
  var next_run = null;    // the one to start once the run under way has ended
  var status_text = '';

  function set_status(text) {
    if (text !== status_text) {
      status_text = text;
      status_line.textContent = text;
    }
  }

  function document_name() {
    return current ? current.name : 'quorla.doc';
  }

  function run(what) {
    if (running || opening) {
      // A new document ends the roll under way at once, as a break would, or takes the place of one being opened.
      next_run = what;
      ask_break();
      return;
    }
    current = what;
    again.hidden = true;
    say('');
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

  function start(page_document, key_bytes) {
    running = true;
    keys = [];
    var pointer = 0;
    if (key_bytes) {
      pointer = Module._malloc(key_bytes.length + 1);
      Module.HEAPU8.set(key_bytes, pointer);
    }
    set_status(document_name());
    var name = page_document ? Module._malloc(KEY_NAME_SIZE * 4) : 0;
    if (name)
      put_string(current.name, name, KEY_NAME_SIZE * 4);
    var done = Module.ccall('web_run', 'number', ['number', 'number', 'number', 'number', 'number'],
                            [name, reading(), key_bytes ? 1 : 0, pointer, key_bytes ? key_bytes.length : 0],
                            {async: true});
    Promise.resolve(done).then(function(status) {
      if (pointer)
        Module._free(pointer);
      if (name)
        Module._free(name);
      running = false;
      finished(status, key_bytes !== null);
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
    set_status(document_name() + ' \u2014 ' + (status === 0 ? 'ended' : status === 255 ? 'not opened' : 'stopped by a break'));
  }

  again.addEventListener('click', function() { run(current); });

  function roll_file(file) {
    run({name: file.name, source_of: function() { return Promise.resolve(file_source(file)); }});
  }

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

  function begin() {
    key_out = Module._malloc(4);
    key_name = Module._malloc(KEY_NAME_SIZE);
    key_code = Module._malloc(KEY_NAME_SIZE);
    var url = params.get('doc');
    var what = url === null ? null : {
      name: decodeURIComponent(url.split(/[?#]/)[0].split('/').pop()),
      source_of: function() { return url_source(url); },
    };
    if (!headless) {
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
    requestAnimationFrame(watch_refresh);
  } else {
    document.getElementById('bar').hidden = true;
    screen_box.hidden = true;
  }

  return {
    onRuntimeInitialized: begin,
    onAbort: function(what) { say('quorla stopped: ' + what); },
    page: {
      next_frame: function(due) {
        return new Promise(function(resolve) {
          frame_waiter = {due: due, resolve: resolve};
          frame_wait_step();
        });
      },
      refresh_rate: measured_rate,
      show_picture: function(heap, dots, first, frame) {
        // The tall picture goes in only when it has changed; each frame shows its lines from the preset row scan on.
        if (dots) {
          var image = new ImageData(new Uint8ClampedArray(heap.buffer, dots, PICTURE_WIDTH * TALL_PICTURE_HEIGHT * 4),
                                    PICTURE_WIDTH, TALL_PICTURE_HEIGHT);
          tall_context.putImageData(image, 0, 0);
        }
        context.drawImage(tall_canvas, 0, first, PICTURE_WIDTH, PICTURE_HEIGHT, 0, 0, PICTURE_WIDTH, PICTURE_HEIGHT);
        if (first_frame_at === null)
          first_frame_at = performance.now();
        if (drawn.length < 100000)
          drawn.push([frame, frame_time]);
      },
      status: function(name, read, size, shown, scroll_step, paused) {
        var parts = [name];
        if (size > 0)
          parts.push(Math.floor(Math.min(shown, size) * 100 / size) + '% shown');
        else if (size < 0)
          parts.push(Math.floor(shown / 1024) + ' KiB shown');
        if (scroll_step > 0)
          parts.push(scroll_step + ' scan line' + (scroll_step === 1 ? '' : 's') + ' a frame');
        if (paused)
          parts.push('paused');
        set_status(parts.join(' \u2014 '));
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
      // For the tests and the benchmark: what has been drawn, and when the first frame was.
      drawn_frames: function() { return drawn; },
      first_frame_at: function() { return first_frame_at; },
    },
  };
})();
