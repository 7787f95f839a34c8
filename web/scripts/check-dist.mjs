// The program embeds exactly the files of dist/ that the shell's list names; any other file would
// be left out and break the page at run time, so the build fails when the set differs. The first
// screen's script must not carry the connected screens, which load after it shows.
import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";

const dist = fileURLToPath(new URL("../dist", import.meta.url));
const listFile = fileURLToPath(new URL("../../shell/page_files.txt", import.meta.url));
const expected = readFileSync(listFile, "utf8")
  .split("\n")
  .map((line) => line.trim())
  .filter(Boolean)
  .sort();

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
  if (extra.length) console.error(`unexpected: ${extra.join(", ")} (name it in shell/page_files.txt, with a fixed name)`);
  process.exit(1);
}

// A text that only the songs page shows: found in the first script, the split has come undone.
const songsOnly = "暂无歌曲，拖拽 MP3 文件上传";
const read = (file) => readFileSync(join(dist, file), "utf8");
if (read("assets/index.js").includes(songsOnly) || !read("assets/ConnectedFrame.js").includes(songsOnly)) {
  console.error("assets/index.js must leave the connected screens to assets/ConnectedFrame.js");
  process.exit(1);
}
