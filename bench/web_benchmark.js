// The web build's page in chromium: the time from the start of loading the
// page to its first question (the program waiting for the level, its
// screen shown), best and median of a number of fresh loads, each in a new
// browser context without a cache, from scripts/web-serve on loopback.
//   node bench/web_benchmark.js SITE MODULES CHROMIUM [LOADS]
'use strict';
const { spawn } = require('child_process');
const path = require('path');

const [site, modules, chromiumPath, loadsText] = process.argv.slice(2);
const loads = Number(loadsText || 20);
const { chromium } = require(`${modules}/playwright-core`);

async function main() {
  const serve = path.join(__dirname, '..', 'scripts', 'web-serve');
  const server = spawn(process.execPath, [serve, site, '0'],
                       {stdio: ['ignore', 'pipe', 'inherit']});
  const address = await new Promise((resolve) =>
    server.stdout.once('data', (data) => resolve(String(data).trim())));
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--disable-sync'],
  });
  const times = [];
  try {
    for (let i = 0; i < loads; ++i) {
      const context = await browser.newContext();
      const page = await context.newPage();
      await page.goto(address);
      const ms = await page.waitForFunction(
          () => window.vornekPage && window.vornekPage.firstQuestionMs,
          null, {polling: 5});
      times.push(await ms.jsonValue());
      await context.close();
    }
  } finally {
    await browser.close();
    server.kill();
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)];
  console.log(`page to first question (${loads} loads): best ` +
              `${times[0].toFixed(0)} ms, median ${median.toFixed(0)} ms`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
