// The page of vornek: the program runs in a terminal widget (xterm.js) of
// 80 x 25, its keys sent as a terminal sends them; its printed copy becomes
// the print view, and the browser's print dialog opens for it. When a run
// ends its last screen stays and a new run is offered, without the focus.
//
// window.vornekPage tells the state to the page's tests: `state` (loading,
// running, ended), `exitCode`, `waiting` (the program waits for a key and
// the terminal shows all it wrote), `firstQuestionMs` (from the start of
// the page's loading until the program first waited), and `terminal`.
'use strict';
(function () {
  const terminal = new Terminal({
    cols: 80,
    rows: 25,
    screenReaderMode: true,
    allowProposedApi: true,  // terminal.unicode, for the program's widths
    scrollback: 1000,
    fontFamily: '"DejaVu Sans Mono", "Courier New", monospace',
    fontSize: 15,
  });
  terminal.open(document.getElementById('terminal'));

  const status = document.getElementById('status');
  const newRun = document.getElementById('new-run');
  const printView = document.getElementById('print-view');
  const page = {
    state: 'loading',
    exitCode: null,
    waiting: false,
    firstQuestionMs: null,
    terminal: terminal,
  };
  window.vornekPage = page;

  // Writes given to the terminal and not yet shown.
  let unshown = 0;
  const keys = new VornekKeyQueue();
  // The program waits for a key, all it wrote shown: the first time is the
  // first question's.
  const settled = () => {
    page.waiting = true;
    if (page.firstQuestionMs === null) page.firstQuestionMs = performance.now();
  };
  keys.onWait = (waiting) => {
    page.waiting = false;
    if (waiting && unshown === 0) settled();
  };
  // Tab is the program's key while it runs; after a run it leaves the
  // terminal, for New run.
  terminal.attachCustomKeyEventHandler((event) =>
    event.key !== 'Tab' || page.state === 'running');
  const encoder = new TextEncoder();
  terminal.onData((data) => {
    if (page.state === 'running') keys.push(encoder.encode(data));
  });

  // In its screen reader mode the widget leaves its text area to the
  // browser, for a screen reader to read, and takes from it only what keys
  // and input methods give. Text that comes with no key (an emoji picker,
  // dictation) is the page's to send, once; the widget's input method
  // reads its text at the text area's end, so the keys that would move the
  // caret there move the program's cursor alone.
  const kCaretKeys = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp',
    'ArrowDown', 'Home', 'End', 'PageUp', 'PageDown']);
  const textArea = terminal.textarea;
  let keyDown = false;
  let composing = false;
  textArea.addEventListener('keydown', (event) => {
    keyDown = true;
    if (kCaretKeys.has(event.key)) event.preventDefault();
  });
  textArea.addEventListener('keyup', () => { keyDown = false; });
  textArea.addEventListener('blur', () => { keyDown = false; });
  textArea.addEventListener('compositionstart', () => { composing = true; });
  textArea.addEventListener('compositionend', () => { composing = false; });
  textArea.addEventListener('input', (event) => {
    if (event.inputType === 'insertText' && event.data && !event.isComposing &&
        !composing && !keyDown) {
      terminal.input(event.data, true);
    }
  });

  // Resolves once the terminal shows all it was given, drawn.
  const shown = () =>
    new Promise((resolve) =>
      terminal.write('', () => requestAnimationFrame(() => setTimeout(resolve))));

  // The browser fires beforeprint when its print dialog opens, before
  // print() returns or, in a browser whose dialog does not hold the page,
  // soon after; a page that may not print gets nothing from print().
  const kDialogWaitMs = 1000;
  const openPrintDialog = async () => {
    let opened = false;
    let mark = () => {};
    const marked = new Promise((resolve) => {
      mark = () => {
        opened = true;
        resolve();
      };
    });
    window.addEventListener('beforeprint', mark);
    try {
      window.print();
      if (!opened) {
        await Promise.race([marked, new Promise((resolve) =>
          setTimeout(resolve, kDialogWaitMs))]);
      }
    } catch (error) {
      opened = false;
    }
    window.removeEventListener('beforeprint', mark);
    return opened;
  };

  const host = {
    write: (bytes) => {
      ++unshown;
      page.waiting = false;
      terminal.write(bytes, () => {
        --unshown;
        if (unshown === 0 && keys.waiter !== null) settled();
      });
      return true;
    },
    isTerminal: () => true,
    nextKeys: (size, waitMs) => keys.next(size, waitMs),
    discardKeys: () => keys.clear(),
    print: async (copy) => {
      printView.textContent = copy.replace(/\r\n/g, '\n');
      await shown();
      return openPrintDialog();
    },
  };

  const ended = (text, code) => {
    page.state = 'ended';
    page.exitCode = code;
    status.textContent = text;
    // The focus stays where it was, so that a stray key leaves the last
    // screen: New run is reached by Tab, or a click.
    newRun.hidden = false;
  };

  // The terminal lays characters out in the columns the program counts for
  // them (an emoji takes two), from the program's own tables; a character
  // of no width joins the one before it.
  const kWidths = 'vornek';
  const useWidths = (program) => {
    const width = program._vornekColumnWidth;
    terminal.unicode.register({
      version: kWidths,
      wcwidth: (codePoint) => width(codePoint),
      charProperties: (codePoint, preceding) => {
        let columns = width(codePoint);
        let joins = columns === 0 && preceding !== 0;
        if (joins) {
          const before = (preceding >> 1) & 3;
          if (before === 0) {
            joins = false;
          } else if (before > columns) {
            columns = before;
          }
        }
        return (columns << 1) | (joins ? 1 : 0);
      },
    });
    terminal.unicode.activeVersion = kWidths;
    return program;
  };

  const start = () => {
    terminal.reset();
    keys.clear();
    printView.textContent = '';
    newRun.hidden = true;
    page.exitCode = null;
    page.state = 'running';
    status.textContent = 'vornek is running.';
    terminal.focus();
    createVornek({vornekHost: host})
        .then(useWidths)
        .then((program) =>
          program.ccall('main', 'number', [], [], {async: true}))
        .then((code) => shown().then(() =>
          ended(`The run has ended (status ${code}).`, code)))
        .catch((error) => ended(`The program stopped: ${error}`, null));
  };

  newRun.addEventListener('click', start);
  start();
})();
