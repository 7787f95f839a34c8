// The page's font (VexanCJK, several megabytes) hides text until it is in. Its one fetch starts
// as the script starts, before the first render asks for it. (A preload in the page's head was
// fetched twice: with the web view's memory cache off, @font-face did not find it and asked
// again, and the text waited for the second fetch.)
export const PAGE_FONT = "VexanCJK";

// The class that keeps the page's root out of layout until the font is in. Laid out while the
// font loads, every text in it walks the whole fallback list of its family, and each family
// the system lacks is a font lookup of its own (some 70 ms in all on a first frame here); the
// text would not show before the font anyway.
export const FONT_PENDING_CLASS = "font-pending";

// As long as a blocking font display hides text: a font that never answers holds the page no
// longer than it would hold the text.
export const FONT_HOLD_LIMIT_MS = 3000;

export function startFontLoad(fonts: FontFaceSet | undefined = document.fonts): Promise<void> {
  if (!fonts) return Promise.resolve();
  return fonts.load(`1em ${PAGE_FONT}`).then(
    () => undefined,
    () => {
      // A font that cannot load leaves the fallback fonts; nothing else waits on it.
    },
  );
}

// Starts the font's load and keeps `root` out of layout until the font is in, has failed, or
// FONT_HOLD_LIMIT_MS have passed; resolves once the root is back.
export function holdUntilFontLoads(
  root: Element = document.documentElement,
  fonts: FontFaceSet | undefined = document.fonts,
): Promise<void> {
  if (!fonts) return Promise.resolve();
  root.classList.add(FONT_PENDING_CLASS);
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, FONT_HOLD_LIMIT_MS);
  });
  return Promise.race([startFontLoad(fonts), limit]).then(() => {
    clearTimeout(timer);
    root.classList.remove(FONT_PENDING_CLASS);
  });
}
