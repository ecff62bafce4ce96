// "Connect scales": the page's pads through Web Serial. Where the browser
// has it (Chromium-based browsers on a desktop computer: Chrome, Edge,
// Opera), the button asks for a serial port, within the click as the API
// requires, opens it at the chosen baud rate and starts BALANZO again with
// live readings (--live webserial:1): the port's bytes go to the program's
// source queue, where the program's own line formats and settling read them
// (live/web/web_serial_source.h), as in a terminal. Elsewhere a sentence
// says which browsers can.
//
// app.js asks it for the program's arguments at each start, hands it each
// new program, and gives it the start.
'use strict';

window.balanzoScales = (() => {
  const QUEUE = 1;
  const ARGUMENTS = ['--live', `webserial:${QUEUE}`];
  const box = document.getElementById('scales');
  const button = document.getElementById('scales-connect');
  const baud = document.getElementById('scales-baud');
  const note = document.getElementById('scales-note');
  let port = null;
  let program = null;
  let restart = null;

  const supported = typeof navigator.serial === 'object' && navigator.serial !== null
    && typeof navigator.serial.requestPort === 'function';

  function say(text) {
    if (note) note.textContent = text;
  }

  async function readPort(opened) {
    const reader = opened.readable.getReader();
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        if (program && value && value.length > 0) program.balanzoSourceInput(QUEUE, value);
      }
    } catch (error) {
      say(`The scales stopped: ${error && error.message ? error.message : error}`);
    } finally {
      reader.releaseLock();
      if (program && port === opened) program.balanzoSourceEnd(QUEUE);
      if (port === opened) {
        port = null;
        button.textContent = 'Connect scales';
        button.disabled = false;
      }
    }
  }

  async function connect() {
    let chosen;
    try {
      // Asked first of all in the click: the browser allows it only so.
      chosen = await navigator.serial.requestPort();
    } catch (error) {
      say('No port was chosen.');
      return;
    }
    try {
      await chosen.open({ baudRate: Number(baud.value) });
    } catch (error) {
      say(`The port could not be opened: ${error && error.message ? error.message : error}`);
      return;
    }
    const page = window.balanzoPage;
    if (page && page.running && !window.confirm('BALANZO starts again with live readings from the scales. '
        + 'Values not saved with S are lost. Start again?')) {
      chosen.close().catch(() => {});
      say('Not connected.');
      return;
    }
    port = chosen;
    button.textContent = 'Scales connected';
    button.disabled = true;
    say(`Scales connected at ${baud.value} baud: the corners follow their settled readings.`);
    program = null;
    if (restart) restart();
    readPort(chosen);
  }

  if (box) box.hidden = false;
  if (supported) {
    button.hidden = false;
    baud.hidden = false;
    button.addEventListener('click', () => { connect(); });
  } else {
    say('Connecting scales needs a browser with Web Serial: Chrome, Edge or Opera on a desktop computer.');
  }

  return {
    supported,
    // The program's arguments for live readings while scales are connected.
    arguments() { return port ? ARGUMENTS : []; },
    // The program now running, which the port's bytes go to.
    attach(module) { program = module; },
    // How the page starts the program again.
    setRestart(start) { restart = start; },
  };
})();
