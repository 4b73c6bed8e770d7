// SPDX-FileCopyrightText: 2026 The nodechain developers
//
// SPDX-License-Identifier: MIT

// Judges a bill of materials with CycloneDX's own library: its JSON schema
// of CycloneDX 1.6, strict, with the formats (purl, SPDX licence ids,
// e-mail and IRI forms) checked.
//   node validate.mjs MODULES BILL
// MODULES is the directory where `npm ci` installed this directory's
// package-lock.json. Exit status 0 for a valid bill; 1, with each of the
// schema's complaints on a line of stdout, for one that is not; anything else when the bill
// cannot be judged.
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import { join } from "node:path";
import { argv, exit } from "node:process";

const [modules, bill] = argv.slice(2);
let errors;
try {
  const cyclonedx = createRequire(join(modules, "package.json"))("@cyclonedx/cyclonedx-library");
  const validator = new cyclonedx.Validation.JsonStrictValidator(cyclonedx.Spec.Version.v1dot6);
  errors = await validator.validate(await readFile(bill, "utf8"));
} catch (error) {
  console.log(`${bill} cannot be judged: ${error.message}`);
  exit(2);
}
if (errors === null) {
  console.log(`${bill}: valid CycloneDX 1.6`);
  exit(0);
}
for (const error of Array.isArray(errors) ? errors : [errors]) {
  console.log(`${bill}${error.instancePath ?? ""}: ${error.keyword ?? "invalid"}: ${error.message ?? JSON.stringify(error)}`);
}
exit(1);
