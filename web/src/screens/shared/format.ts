// Number forms shared by the lists, dialogs and the transmission page.

const KIB = 1024;
const MIB = 1024 * 1024;

function sizeForm(bytes: number, space: string): string {
  if (bytes < KIB) return `${bytes}${space}B`;
  if (bytes < MIB) return `${(bytes / KIB).toFixed(1)}${space}KB`;
  return `${(bytes / MIB).toFixed(1)}${space}MB`;
}

// "512B", "1.5KB", "3.2MB": tables, cards and the storage bar.
export function formatShortSize(bytes: number): string {
  return sizeForm(bytes, "");
}

// "512 B", "1.5 KB", "3.2 MB": the transmission page.
export function formatSpacedSize(bytes: number): string {
  return sizeForm(bytes, " ");
}

// Minutes, a colon and two-digit seconds, from whole seconds: 185 → "3:05".
export function formatDuration(seconds: number | null | undefined): string {
  const whole = Number.isFinite(seconds) && (seconds as number) > 0 ? Math.floor(seconds as number) : 0;
  const minutes = Math.floor(whole / 60);
  const rest = whole % 60;
  return `${minutes}:${rest.toString().padStart(2, "0")}`;
}

// Duration cell: "—" for an unknown (zero) time.
export function formatDurationCell(seconds: number): string {
  return seconds === 0 ? "—" : formatDuration(seconds);
}

// The stored bit-rate word is kilobits per second shifted left by 7. Division instead of >>,
// so a word above 2^31 does not turn negative.
export function formatBitRate(storedWord: number): string {
  if (!storedWord) return "—";
  return `${Math.floor(storedWord / 128)}kbps`;
}

// Local date and time of seconds since 1970, "—" for 0.
export function formatLocalDateTime(seconds: number): string {
  if (!seconds) return "—";
  return new Date(seconds * 1000).toLocaleString("zh-CN");
}

// A fill of part ÷ whole in percent, 0 for an empty whole, at most 100.
export function fillPercent(part: number, whole: number): number {
  if (!whole || whole <= 0) return 0;
  return Math.min(100, Math.max(0, (part / whole) * 100));
}

export function unitBadge(memUnit: number): string {
  return memUnit === 0 ? "内置" : "SD 卡";
}
