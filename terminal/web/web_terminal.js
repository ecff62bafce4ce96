// The terminal widget's side of the web backend (a --pre-js of the program):
// the widget's size and input bytes as the page reports them, and the output
// bytes handed to the page. web_terminal.cpp reads, writes and waits through
// the functions here; the page calls the Module functions.

var balanzoWidget = {
  columns: Module['balanzoColumns'] || 80,
  rows: Module['balanzoRows'] || 25,
  resized: false,
};
var balanzoInput = { chunks: [], ended: false, wake: null };
// Outside sources' bytes (a serial port the page opened), each a queue by
// its handle, a small number the page chooses: the program's wait ends when
// bytes come to one it waits on, and its reader takes them out.
var balanzoSources = {};

function balanzoSourceQueue(handle) {
  if (!balanzoSources[handle]) balanzoSources[handle] = { chunks: [], ended: false };
  return balanzoSources[handle];
}

function balanzoWriteOut(bytes) {
  if (Module['balanzoWrite']) Module['balanzoWrite'](bytes);
}

function balanzoWakeUp() {
  var wake = balanzoInput.wake;
  balanzoInput.wake = null;
  if (wake) wake();
}

// Moves waiting bytes of `queue` into `target` (a view of the program's
// memory): their count, or -1 once the queue has ended and nothing waits.
function balanzoTakeQueued(queue, target) {
  var count = 0;
  while (count < target.length && queue.chunks.length > 0) {
    var chunk = queue.chunks[0];
    var part = Math.min(chunk.length, target.length - count);
    target.set(chunk.subarray(0, part), count);
    count += part;
    if (part === chunk.length) {
      queue.chunks.shift();
    } else {
      queue.chunks[0] = chunk.subarray(part);
    }
  }
  return count === 0 && queue.ended ? -1 : count;
}

// The widget's input bytes, as balanzoTakeQueued.
function balanzoTakeInput(target) {
  return balanzoTakeQueued(balanzoInput, target);
}

// Whether a source has bytes, or its end, waiting to be taken.
function balanzoSourceWaiting(handle) {
  var queue = balanzoSources[handle];
  return !!queue && (queue.chunks.length > 0 || queue.ended);
}

// A source's bytes, as balanzoTakeQueued.
function balanzoTakeSource(handle, target) {
  return balanzoTakeQueued(balanzoSourceQueue(handle), target);
}

// Resolves when input comes, the input ends, the widget is resized or
// timeoutMs pass (negative: without limit).
function balanzoInputOrResize(timeoutMs) {
  return new Promise(function (resolve) {
    var timer = null;
    balanzoInput.wake = function () {
      if (timer !== null) clearTimeout(timer);
      resolve();
    };
    if (timeoutMs >= 0) {
      timer = setTimeout(function () {
        balanzoInput.wake = null;
        resolve();
      }, timeoutMs);
    }
  });
}

// The widget's input: bytes as a terminal sends them (text in UTF-8).
Module['balanzoInput'] = function (bytes) {
  if (balanzoInput.ended || bytes.length === 0) return;
  balanzoInput.chunks.push(new Uint8Array(bytes));
  balanzoWakeUp();
};

// Bytes from an outside source (a serial port), by its handle.
Module['balanzoSourceInput'] = function (handle, bytes) {
  var queue = balanzoSourceQueue(handle);
  if (queue.ended || bytes.length === 0) return;
  queue.chunks.push(new Uint8Array(bytes));
  balanzoWakeUp();
};

// The source is gone (the port closed or unplugged): its reader tells so.
Module['balanzoSourceEnd'] = function (handle) {
  balanzoSourceQueue(handle).ended = true;
  balanzoWakeUp();
};

// The widget's new size in columns and rows.
Module['balanzoResize'] = function (columns, rows) {
  balanzoWidget.columns = columns;
  balanzoWidget.rows = rows;
  balanzoWidget.resized = true;
  balanzoWakeUp();
};

// No more input will come: the program ends as at the end of a terminal's
// input.
Module['balanzoEndInput'] = function () {
  balanzoInput.ended = true;
  balanzoWakeUp();
};
