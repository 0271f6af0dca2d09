// The page's side of the calls in web_page.h. Each is a thin step into the
// page's script (page.js, as Module.page); the waits go through Asyncify, so
// that the reader's stack is set aside while the page runs.
mergeInto(LibraryManager.library, {
  page_now: function() {
    var now = performance.now();
    return document.hidden ? -now : now;
  },
  page_next_frame: function(due) {
    return Asyncify.handleSleep(function(wake) { Module.page.next_frame(due).then(wake); });
  },
  page_refresh_rate: function() {
    return Module.page.refresh_rate();
  },
  page_show_picture: function(dots, first, frame, changed_from, changed_to) {
    Module.page.show_picture(HEAPU8, dots, first, frame, changed_from, changed_to);
  },
  page_status: function(name, read, size, shown, scroll_step, paused, code_page) {
    Module.page.status(UTF8ToString(name), read, size, shown, scroll_step, paused, code_page);
  },
  page_run_ended: function(status) {
    Module.page.run_ended(status);
  },
  page_key_ready: function() {
    return Module.page.key_ready();
  },
  page_next_key: function() {
    return Asyncify.handleSleep(function(wake) { Module.page.next_key().then(wake); });
  },

  // The page's document as a regular file of the emulated DOS: its size as
  // the page knows it (0 when it does not), its bytes taken as the reader reads
  // them, a read waiting while the page fetches more.
  page_mount_document__deps: ['$FS'],
  page_mount_document: function(path_pointer) {
    var path = UTF8ToString(path_pointer);
    var folder = path.slice(0, path.lastIndexOf('/')), name = path.slice(path.lastIndexOf('/') + 1);
    // The page serves one document at a time, in a folder of its own.
    try { FS.mkdir(folder); } catch (e) {}
    FS.readdir(folder).forEach(function(entry) { if (entry !== '.' && entry !== '..') FS.unlink(folder + '/' + entry); });
    var source = Module.page.document_source();
    if (!source)
      return 0;
    var node = FS.createFile(folder, name, null, true, false);
    var file_ops = node.node_ops;
    node.node_ops = Object.assign({}, file_ops, {
      getattr: function(n) {
        var attributes = file_ops.getattr(n);
        attributes.size = source.size;
        return attributes;
      },
    });
    node.stream_ops = Object.assign({}, node.stream_ops, {
      read: function(stream, buffer, offset, length, position) {
        if (Asyncify.state === Asyncify.State.Rewinding) {
          // Back from the wait below: it is over, and the bytes have come.
          Asyncify.handleSleep(function() {});
        } else if (!source.ready(position)) {
          Asyncify.handleSleep(function(wake) { source.fill().then(function() { wake(0); }); });
          return 0;   // set aside: the read is made again once the bytes have come
        }
        var count = source.take(buffer, offset, length, position);
        if (count < 0)
          throw new FS.ErrnoError({{{ cDefine('EIO') }}});
        return count;
      },
    });
    return 1;
  },
});
