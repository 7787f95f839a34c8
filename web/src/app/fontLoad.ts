// The page's font (VexanCJK, several megabytes) hides text until it is in. Its one fetch starts
// as the script starts, before the first render asks for it. (A preload in the page's head was
// fetched twice: with the web view's memory cache off, @font-face did not find it and asked
// again, and the text waited for the second fetch.)
export const PAGE_FONT = "VexanCJK";

export function startFontLoad(fonts: FontFaceSet | undefined = document.fonts): void {
  if (!fonts) return;
  fonts.load(`1em ${PAGE_FONT}`).catch(() => {
    // A font that cannot load leaves the fallback fonts; nothing else waits on it.
  });
}
