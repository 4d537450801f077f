// The keys typed for the program and not yet taken, one chunk a key (or a
// paste, or what a pipe gave at once), shared by the page and by the
// Node.js host of the tests.
'use strict';
(function (root) {
  class KeyQueue {
    constructor() {
      this.chunks = [];
      this.ended = false;
      this.waiter = null;
      /// Called with true when the program starts to wait for keys, and
      /// with false when its wait is over.
      this.onWait = () => {};
    }

    /// Adds the bytes of one key.
    push(bytes) {
      if (bytes.length > 0) this.chunks.push(bytes);
      this.wake();
    }

    /// No more keys will come.
    end() {
      this.ended = true;
      this.wake();
    }

    clear() {
      this.chunks = [];
    }

    wake() {
      const waiter = this.waiter;
      this.waiter = null;
      if (waiter) waiter();
    }

    /// At most `size` bytes of the next key, within `waitMs` milliseconds
    /// (negative: no limit): an empty array when none came in time, null
    /// at the end.
    async next(size, waitMs) {
      if (this.chunks.length === 0 && !this.ended) {
        this.onWait(true);
        await new Promise((resolve) => {
          let timer = null;
          this.waiter = () => {
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (waitMs >= 0) {
            timer = setTimeout(() => {
              this.waiter = null;
              resolve();
            }, waitMs);
          }
        });
        this.onWait(false);
      }
      if (this.chunks.length === 0) {
        return this.ended ? null : new Uint8Array(0);
      }
      const first = this.chunks[0];
      if (first.length <= size) {
        this.chunks.shift();
        return first;
      }
      this.chunks[0] = first.subarray(size);
      return first.subarray(0, size);
    }
  }

  if (typeof module !== 'undefined' && module.exports) {
    module.exports = KeyQueue;
  } else {
    root.VornekKeyQueue = KeyQueue;
  }
})(this);
