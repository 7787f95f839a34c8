// The program embeds exactly these files of dist/ by name; any other file would be left out and
// break the page at run time, so the build fails when the set differs.
import { readdirSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const dist = fileURLToPath(new URL("../dist", import.meta.url));
const expected = ["assets/dialog.js", "assets/index.css", "assets/index.js", "assets/version.js", "index.html"];

function walk(folder) {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    return entry.isDirectory() ? walk(path) : [relative(dist, path).split("\\").join("/")];
  });
}

const found = walk(dist).sort();
const missing = expected.filter((file) => !found.includes(file));
const extra = found.filter((file) => !expected.includes(file));
if (missing.length || extra.length) {
  console.error(`dist/ must hold exactly ${expected.join(", ")}`);
  if (missing.length) console.error(`missing: ${missing.join(", ")}`);
  if (extra.length) console.error(`unexpected: ${extra.join(", ")} (bundle lazily loaded code into the entry instead)`);
  process.exit(1);
}
