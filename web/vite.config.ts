import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));

// The shell embeds exactly five files of dist/ by name, so the build emits fixed names: no hashes,
// one style sheet, and only the two chunks that the page loads on first use (dialog, version).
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
      // The two lazily loaded modules are entries too, so their chunks exist even before any
      // screen loads them; they import nothing but types, so no shared chunk arises.
      input: {
        index: resolve(here, "index.html"),
        dialog: resolve(here, "src/native/dialog.ts"),
        version: resolve(here, "src/native/version.ts"),
      },
      preserveEntrySignatures: "strict",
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
    include: ["src/**/*.test.{ts,tsx}"],
  },
});
