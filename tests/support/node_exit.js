// A test program of the web backend under node (a --pre-js after
// web_program.js): main's status, kept across its waits, is the process's.
Module['balanzoExit'] = function (status) {
  process.exitCode = status;
};
