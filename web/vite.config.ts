import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

// The shell embeds the files of dist/ that shell/page_files.txt names, so the build emits fixed
// names: no hashes, one style sheet, the first screen's script (index), the connected frame that
// loads after it (ConnectedFrame, from its one dynamic import) and the two chunks that the page
// loads on first use (dialog, version).
export default defineConfig({
  plugins: [react()],
  base: "/",
  publicDir: false,
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    cssCodeSplit: false,
    modulePreload: false,
    sourcemap: false,
    rolldownOptions: {
      // The two lazily loaded native modules are entries too, so their chunks exist even before
      // any screen loads them; they import nothing but types. The entries may gain exports, so
      // what the connected frame shares with the first screen (React above all) stays in index
      // instead of a common chunk of a name of its own.
      input: {
        index: resolve(here, "index.html"),
        dialog: resolve(here, "src/native/dialog.ts"),
        version: resolve(here, "src/native/version.ts"),
      },
      preserveEntrySignatures: "allow-extension",
      output: {
        entryFileNames: "assets/[name].js",
        chunkFileNames: "assets/[name].js",
        // Everything that is not script is the one style sheet (the font is served by the shell).
        assetFileNames: (asset) => (asset.names.some((name) => name.endsWith(".css")) ? "assets/index.css" : "assets/[name][extname]"),
      },
    },
  },
  test: {
    environment: "jsdom",
    // Style sheets stay empty in tests, but for one read as text (the focus frame's colours).
    css: { include: [/\.css\?raw$/] },
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
