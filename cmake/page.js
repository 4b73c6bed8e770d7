// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// The program of a page (cmake/page.html.in) writes into the page: each
// line of stdout and of stderr to its own element, as text; its exit
// status, once it ends, to the status element, whose data-status attribute
// holds the number. Emscripten's --pre-js, so that its runtime takes these
// in place of the console.
/* global Module */

Module["print"] = (line) => document.getElementById("stdout").append(line + "\n");
Module["printErr"] = (line) => document.getElementById("stderr").append(line + "\n");
Module["onExit"] = (status) => {
  const element = document.getElementById("status");
  element.textContent = "exit status " + status;
  element.dataset.status = String(status);
};
// A program stopped by a trap or an abort has no exit status to show.
Module["onAbort"] = (what) => {
  const element = document.getElementById("status");
  element.textContent = "aborted: " + what;
  element.dataset.aborted = String(what);
};
