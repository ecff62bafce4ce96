// The program in a web page (a --pre-js of the program): main starts once
// the run dependencies are met (the stored settings are loaded), runs while
// its waits hand the page its thread, and its exit status goes to the page's
// balanzoExit once it returns. (emscripten's own start would lose the status
// of a main that waited.)

// A failure of the runtime itself counts as the program's unexpected
// failure.
var balanzoUnexpectedFailureStatus = 2;

// argv for main: the strings and the null pointer after them, in memory
// that lives as long as the program.
function balanzoArguments(strings) {
  var argv = _malloc(4 * (strings.length + 1));
  strings.forEach(function (text, i) {
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    HEAP32[(argv >> 2) + i] = copy;
  });
  HEAP32[(argv >> 2) + strings.length] = 0;
  return argv;
}

function balanzoRunMain() {
  var ended = function (status) {
    if (Module['balanzoExit']) Module['balanzoExit'](status);
  };
  var failed = function (error) {
    err('balanzo: ' + error);
    ended(balanzoUnexpectedFailureStatus);
  };
  try {
    var argv = balanzoArguments([thisProgram].concat(arguments_));
    Promise.resolve(ccall('main', 'number', ['number', 'number'], [arguments_.length + 1, argv], { async: true }))
      .then(ended, failed);
  } catch (error) {
    failed(error);
  }
}

Module['postRun'] = [].concat(Module['postRun'] || [], [balanzoRunMain]);
