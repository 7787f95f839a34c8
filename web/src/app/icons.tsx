// Small line glyphs of the title bar, top bar and tab bar.

const GLYPH = { width: 10, height: 10, viewBox: "0 0 10 10", fill: "none", stroke: "currentColor", strokeWidth: 1 } as const;

export function MinimizeGlyph() {
  return (
    <svg {...GLYPH} aria-hidden="true">
      <path d="M0 5.5h10" />
    </svg>
  );
}

export function MaximizeGlyph() {
  return (
    <svg {...GLYPH} aria-hidden="true">
      <rect x="0.5" y="0.5" width="9" height="9" />
    </svg>
  );
}

// Two overlapping windows: the window is maximised and the button restores it.
export function RestoreGlyph() {
  return (
    <svg {...GLYPH} aria-hidden="true">
      <rect x="0.5" y="2.5" width="7" height="7" />
      <path d="M2.5 2.5V0.5h7v7h-2" />
    </svg>
  );
}

export function CloseGlyph() {
  return (
    <svg {...GLYPH} aria-hidden="true">
      <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
    </svg>
  );
}

export function BackArrow() {
  return (
    <svg width="16" height="16" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
      <path d="M10 3L5 8l5 5" strokeLinecap="round" strokeLinejoin="round" />
    </svg>
  );
}

export function GridGlyph() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="currentColor" aria-hidden="true">
      <rect x="1" y="1" width="5" height="5" />
      <rect x="8" y="1" width="5" height="5" />
      <rect x="1" y="8" width="5" height="5" />
      <rect x="8" y="8" width="5" height="5" />
    </svg>
  );
}

export function LinesGlyph() {
  return (
    <svg width="14" height="14" viewBox="0 0 14 14" fill="none" stroke="currentColor" strokeWidth="1.6" aria-hidden="true">
      <path d="M1 3h12M1 7h12M1 11h12" />
    </svg>
  );
}

const TAB = { width: 24, height: 24, viewBox: "0 0 24 24", fill: "none", stroke: "currentColor", strokeWidth: 1.6, strokeLinecap: "round", strokeLinejoin: "round" } as const;

export function NoteIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <path d="M9 18V5l11-2v13" />
      <circle cx="6" cy="18" r="3" />
      <circle cx="17" cy="16" r="3" />
    </svg>
  );
}

export function ListArrowIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <path d="M3 6h12M3 12h12M3 18h8M17 15l3 3-3 3M14 18h6" />
    </svg>
  );
}

export function UploadTrayIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <path d="M12 15V3M7 8l5-5 5 5M3 14v5h18v-5" />
    </svg>
  );
}

export function PhoneIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <rect x="6" y="2" width="12" height="20" />
      <path d="M11 18h2" />
    </svg>
  );
}

export function GearIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <circle cx="12" cy="12" r="3" />
      <path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1" />
    </svg>
  );
}

export function InfoIcon() {
  return (
    <svg {...TAB} aria-hidden="true">
      <circle cx="12" cy="12" r="10" />
      <path d="M12 11v6M12 7.5v.5" />
    </svg>
  );
}
