// Runs the web build of the program under Node.js, for the tests and for a
// pipe: the standard input is its keys, read line by line, the standard
// output its screen, and the print view a file named by VORNEK_PRINT_VIEW
// (without it, the print dialog cannot open).
//   node --no-experimental-fetch node_host.js path/to/vornek.js
'use strict';
const fs = require('fs');
const path = require('path');
const util = require('util');
const KeyQueue = require('./key_queue.js');

const createVornek = require(path.resolve(process.argv[2]));
const keys = new KeyQueue();
process.stdin.on('data', (data) =>
  keys.push(new Uint8Array(data.buffer, data.byteOffset, data.length)));
process.stdin.on('end', () => keys.end());
process.stdin.on('error', () => keys.end());

// What the C library says of the errors a write meets, where Node.js's
// own words (libuv's, lower case) differ from it beyond the first letter.
const kErrorTexts = {
  EDQUOT: 'Disk quota exceeded',
  EIO: 'Input/output error',
  ENOMEM: 'Cannot allocate memory',
};

/// The C library's text for the error of a failed call.
function errorText(error) {
  const own = kErrorTexts[error.code];
  if (own) return own;
  const [, words] = util.getSystemErrorMap().get(error.errno) || [];
  if (!words) return error.message;
  return words[0].toUpperCase() + words.slice(1);
}

// Ends the process by SIGPIPE, as a program ends whose reader went away:
// Node.js ignores the signal, and gives it its default action back when
// its last listener goes. Where no signal ends it (Windows), the call
// returns, and the run ends with the error status. A parent's own
// ignoring of SIGPIPE cannot be seen here, as Node.js sets it anew.
function endByBrokenPipe() {
  const none = () => {};
  process.on('SIGPIPE', none);
  process.removeListener('SIGPIPE', none);
  try {
    process.kill(process.pid, 'SIGPIPE');
  } catch (error) {
    // No such signal here: the error status ends the run instead.
  }
}

// Writes all of `bytes` to descriptor `fd`, waiting on one that a parent
// made non-blocking; false when it fails.
function writeAll(fd, bytes) {
  let at = 0;
  while (at < bytes.length) {
    try {
      at += fs.writeSync(fd, bytes, at, bytes.length - at);
    } catch (error) {
      if (error.code === 'EAGAIN') continue;
      if (error.code === 'EPIPE') {
        endByBrokenPipe();
      } else {
        writeAll(2, Buffer.from(
            `vornek: cannot write to the screen: ${errorText(error)}\n`));
      }
      return false;
    }
  }
  return true;
}

const host = {
  vornekHost: {
    write: (bytes) => writeAll(1, bytes),
    isTerminal: () => false,
    nextKeys: (size, waitMs) => keys.next(size, waitMs),
    discardKeys: () => keys.clear(),
    print: async (copy) => {
      const file = process.env.VORNEK_PRINT_VIEW;
      if (!file) return false;
      fs.writeFileSync(file, copy);
      return true;
    },
  },
};

// Writes to the standard output are done when they return, so the exit
// status ends the process at once.
createVornek(host)
    .then((program) => program.ccall('main', 'number', [], [], {async: true}))
    .then((status) => process.exit(status), (error) => {
      writeAll(2, Buffer.from(`vornek: ${error}\n`));
      process.exit(1);
    });
