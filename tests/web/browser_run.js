// Plays runs of the web build on its page in chromium, driven by
// playwright-core, the page served by scripts/web-serve on a loopback
// port, and writes the screens each run showed, for the host's test
// program (tests/e2e/web_run_test.cc) to compare with the host's.
//   node browser_run.js CASES.json OUTPUT.txt
// CASES.json: {modules, chromium, serve, site, cases: [{name, steps:
// [{text, keys, compare, rows, wholeRow}], input, again, dialog, pdf}]},
// where `input` is how characters come (see typeKeys), and
// `dialog` is how the browser's print dialog behaves: "opens" (it opens
// and is closed at once), "later" (it opens after print() returned, as in
// a browser whose dialog does not hold the page), "cannot" (print() opens
// nothing, as in a frame
// that may not print) or "real" (chromium's own, which stays open in a
// headless browser: the run is left there). OUTPUT.txt, for each case:
//   case NAME, then for each compared step "screen", its rows each behind
//   a bar, and "end"; "last" and its rows and "end"; "code N"; with
//   `again` the same once more for a second run; "view" and the print
//   view's lines at the dialog, "end"; and at the very end "elsewhere N",
//   the requests that went to another address than the page's.
'use strict';
const fs = require('fs');
const { spawn } = require('child_process');

const input = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const { chromium } = require(`${input.modules}/playwright-core`);
const output = [];
const kWaitMs = 20000;

// The bytes a terminal sends for a key, and the key that sends them.
const keyNames = [
  ['\x1b[3~', 'Delete'], ['\x1b[A', 'ArrowUp'], ['\x1b[B', 'ArrowDown'],
  ['\x1b[C', 'ArrowRight'], ['\x1b[D', 'ArrowLeft'], ['\x1b[H', 'Home'],
  ['\x1b[F', 'End'], ['\r', 'Enter'], ['\x7f', 'Backspace'],
  ['\x03', 'Control+c'], ['\x04', 'Control+d'],
];

// Presses the keys that send `keys`, one by one, as a person types them: a
// character beyond ASCII on a keyboard that has it, one beyond the basic
// plane through an input method. With `input` "ime" every character beyond
// ASCII comes through an input method; with "insertText" every character
// comes as text with no key, as an emoji picker or dictation gives it.
async function typeKeys(page, keys, input) {
  const cdp = await page.context().newCDPSession(page);
  let at = 0;
  while (at < keys.length) {
    const named = keyNames.find(([bytes]) => keys.startsWith(bytes, at));
    if (named) {
      await page.keyboard.press(named[1]);
      at += named[0].length;
      continue;
    }
    const character = String.fromCodePoint(keys.codePointAt(at));
    if (input === 'insertText') {
      await page.keyboard.insertText(character);
    } else if (character.length > 1 ||
               (input === 'ime' && character > '\x7f')) {
      await cdp.send('Input.imeSetComposition', {
        text: character, selectionStart: character.length,
        selectionEnd: character.length});
      await cdp.send('Input.insertText', {text: character});
      // The widget takes what the input method gave at its next turn, as
      // a person's next key comes after it.
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve)));
    } else if (character > '\x7f') {
      const key = {key: character, text: character, unmodifiedText: character};
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyDown', ...key});
      await cdp.send('Input.dispatchKeyEvent', {type: 'keyUp', key: character});
    } else {
      await page.keyboard.type(character);
    }
    at += character.length;
  }
  await cdp.detach();
}

// What the test reads of the page, installed in it: the rows of the
// terminal's screen, as the tests' screen model gives them (trailing
// blanks removed, trailing empty rows dropped), and whether a step is
// reached.
function installReaders() {
  function screenRows() {
    const buffer = window.vornekPage.terminal.buffer.active;
    const rows = [];
    for (let i = 0; i < 25; ++i) {
      const line = buffer.getLine(buffer.baseY + i);
      rows.push(line ? line.translateToString(true).replace(/ +$/, '') : '');
    }
    while (rows.length > 0 && rows[rows.length - 1] === '') rows.pop();
    return rows;
  }

  // True once the step's text shows and the program waits for a key with
  // everything it wrote shown.
  function settledAt(step) {
    const page = window.vornekPage;
    if (page.state !== 'running' || !page.waiting) return false;
    const rows = screenRows();
    if (step.rows !== 0 && rows.length !== step.rows) return false;
    return rows.some((row) =>
      step.wholeRow ? row === step.text : row.includes(step.text));
  }

  window.vornekScreenRows = screenRows;
  window.vornekSettledAt = settledAt;
}

function writeRows(title, rows) {
  output.push(title, ...rows.map((row) => `|${row}`), 'end');
}

async function playSteps(page, steps, input) {
  for (const step of steps) {
    await page.waitForFunction((s) => window.vornekSettledAt(s), step,
                               {timeout: kWaitMs, polling: 10});
    if (step.compare) {
      writeRows('screen', await page.evaluate(() => window.vornekScreenRows()));
    }
    await typeKeys(page, step.keys, input);
  }
}

async function playRun(page, c) {
  await playSteps(page, c.steps, c.input);
  await page.waitForFunction(() => window.vornekPage.state === 'ended', null,
                             {timeout: kWaitMs, polling: 10});
  writeRows('last', await page.evaluate(() => window.vornekScreenRows()));
  output.push(`code ${await page.evaluate(() => window.vornekPage.exitCode)}`);
}

// What the page's print() does in each mode of `dialog`; the print view is
// told at the dialog's opening.
function installDialog(mode) {
  window.addEventListener('beforeprint', () => {
    const view = document.getElementById('print-view');
    if (view && view.textContent !== '') {
      console.log(`vornek-print-view:${JSON.stringify(view.textContent)}`);
    }
  });
  if (mode === 'opens') {
    window.print = () => {
      window.dispatchEvent(new Event('beforeprint'));
      window.dispatchEvent(new Event('afterprint'));
    };
  } else if (mode === 'later') {
    window.print = () => {
      setTimeout(() => {
        window.dispatchEvent(new Event('beforeprint'));
        window.dispatchEvent(new Event('afterprint'));
      }, 200);
    };
  } else if (mode === 'cannot') {
    window.print = () => {};
  }
}

async function startServer() {
  const server = spawn(process.execPath, [input.serve, input.site, '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', () => reject(new Error('web-serve ended')));
  });
  return { server, address };
}

async function main() {
  const { server, address } = await startServer();
  const origin = new URL(address).origin;
  let elsewhere = 0;
  const browser = await chromium.launch({
    executablePath: input.chromium,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--disable-sync'],
  });
  try {
    for (const c of input.cases) {
      output.push(`case ${c.name}`);
      const page = await browser.newPage();
      page.on('request', (request) => {
        if (new URL(request.url()).origin !== origin) ++elsewhere;
      });
      let view = null;
      let sawView = () => {};
      const viewSeen = new Promise((resolve) => { sawView = resolve; });
      page.on('console', (message) => {
        const text = message.text();
        if (text.startsWith('vornek-print-view:')) {
          view = JSON.parse(text.slice('vornek-print-view:'.length));
          sawView();
        }
      });
      await page.addInitScript(installReaders);
      await page.addInitScript(installDialog, c.dialog);
      await page.goto(address);
      if (c.dialog === 'real') {
        // The dialog stays open, and the page with it: only its opening,
        // with the print view then, can be seen.
        await playSteps(page, c.steps, c.input);
        await Promise.race([viewSeen, new Promise((resolve) =>
          setTimeout(resolve, kWaitMs))]);
      } else {
        await playRun(page, c);
        if (c.again) {
          // A stray key leaves the last screen; Tab reaches New run.
          const last = await page.evaluate(() => window.vornekScreenRows());
          await page.keyboard.press('Enter');
          await page.keyboard.press(' ');
          const after = await page.evaluate(() => ({
            state: window.vornekPage.state, rows: window.vornekScreenRows()}));
          if (after.state !== 'ended' ||
              JSON.stringify(after.rows) !== JSON.stringify(last)) {
            throw new Error(`${c.name}: a stray key left the last screen`);
          }
          await page.keyboard.press('Tab');
          await page.keyboard.press('Enter');
          await playRun(page, c);
        }
        if (c.pdf) {
          await page.emulateMedia({media: 'print'});
          await page.pdf({path: c.pdf, preferCSSPageSize: true});
        }
      }
      if (view !== null) writeRows('view', view.split('\n'));
      if (c.dialog !== 'real') await page.close();
    }
  } finally {
    output.push(`elsewhere ${elsewhere}`);
    fs.writeFileSync(process.argv[3], output.join('\n') + '\n');
    // A page held by its print dialog holds a browser's close for long: the
    // browser is killed with this process after a short while.
    await Promise.race([browser.close(), new Promise((resolve) =>
      setTimeout(resolve, 1000))]);
    server.kill();
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
