// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Runs a WASI (preview 1) program under node, as a user's shell would run it:
//   node --no-warnings run_wasi.mjs PROGRAM.wasm [ARGS...]
// The program gets its arguments (its name first) and node's environment,
// writes to node's own stdout and stderr, and its exit status is node's. It
// sees no directory of the host.
import { readFile } from "node:fs/promises";
import { argv, env, exit } from "node:process";
import { WASI } from "node:wasi";

const [program, ...args] = argv.slice(2);
const wasi = new WASI({ version: "preview1", args: [program, ...args], env, returnOnExit: true });
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: wasi.wasiImport });
exit(wasi.start(instance));
