// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Opens a program's page (cmake/page.html.in) in chromium and gives back
// what its program did as the program itself would: the text the page
// shows as stdout on stdout, as stderr on stderr, and its exit status as
// this script's. chromium runs headless, with a profile directory of its
// own, driven by playwright-core over a pipe (no port is opened). A page
// that cannot be read, shows no exit status in time, threw an uncaught
// error or whose program aborted ends with status 125, saying why on
// stderr after the page's own lines.
//
// usage: node read_page.mjs URL
// environment: NODECHAIN_PAGE_DRIVER  where npm installed playwright-core
//              NODECHAIN_CHROMIUM     the browser to run
//              NODECHAIN_PAGE_PROFILE a new directory for its profile
//              NODECHAIN_PAGE_TIMEOUT seconds to wait for the exit status
import { createRequire } from "node:module";
import path from "node:path";

const url = process.argv[2];
const driver = process.env.NODECHAIN_PAGE_DRIVER;
const seconds = Number(process.env.NODECHAIN_PAGE_TIMEOUT || "60");
const problems = [];

let context;
let status = 125;
try {
  const { chromium } = createRequire(path.resolve(driver, "package.json"))("playwright-core");
  context = await chromium.launchPersistentContext(process.env.NODECHAIN_PAGE_PROFILE, {
    executablePath: process.env.NODECHAIN_CHROMIUM,
    headless: true,
    // Playwright adds --no-sandbox unless the sandbox is asked for, which
    // chromium cannot have as root.
    chromiumSandbox: process.getuid() !== 0,
    args: [
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const page = context.pages()[0] || (await context.newPage());
  // An uncaught error ends the wait: the program may never end after it.
  let threw;
  const thrown = new Promise((resolve) => (threw = resolve));
  page.on("pageerror", (error) => {
    problems.push("the page threw: " + error.message);
    threw(null);
  });
  const response = await page.goto(url);
  if (!response || !response.ok()) {
    throw new Error(url + " answered " + (response ? response.status() : "nothing"));
  }
  const shown = await Promise.race([
    page
      .waitForSelector("#status[data-status], #status[data-aborted]", { timeout: seconds * 1000 })
      .catch(() => null),
    thrown,
  ]);
  process.stdout.write(await page.textContent("#stdout"));
  process.stderr.write(await page.textContent("#stderr"));
  if (shown === null) {
    if (problems.length === 0) {
      problems.push("the page showed no exit status within " + seconds + " s");
    }
  } else if ((await shown.getAttribute("data-aborted")) !== null) {
    problems.push("the program aborted: " + (await shown.getAttribute("data-aborted")));
  } else {
    status = Number(await shown.getAttribute("data-status"));
  }
} catch (error) {
  problems.push("cannot read the page: " + error.message);
} finally {
  await context?.close();
}
if (problems.length > 0) {
  process.stderr.write(problems.map((problem) => "read_page: " + problem + "\n").join(""));
  status = 125;
}
process.exitCode = status;
