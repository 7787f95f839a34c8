// Vector drawings of the players and of the computer the connect screen shows.

import { memo, useEffect, useId, useRef } from "react";
import { usePageVisible } from "../../app/pageVisibility";

export type DeviceModel = "s-series" | "s30s" | "rio-500" | "rio-600" | "rio-800" | "karma";

const BODY_COLOURS: Record<DeviceModel, [string, string]> = {
  "s-series": ["#5dd6cd", "#2a9b92"],
  s30s: ["#ffb266", "#ff6a00"],
  "rio-500": ["#9aa7bd", "#4a5468"],
  "rio-600": ["#b4c8ff", "#5470c6"],
  "rio-800": ["#c9d2de", "#6b7689"],
  karma: ["#4a5468", "#1a1f2e"],
};

// Drawings do not change with the screen's scan: each is drawn once per mount.
export const DeviceIllustration = memo(function DeviceIllustration({ model, size }: { model: DeviceModel; size: number }) {
  const gradient = useId();
  const [light, dark] = BODY_COLOURS[model];
  const round = model === "karma";
  return (
    <svg className={`device-illustration model-${model}`} width={size} height={size} viewBox="0 0 100 100" aria-hidden="true">
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor={light} />
          <stop offset="1" stopColor={dark} />
        </linearGradient>
      </defs>
      {round ? (
        <rect x="18" y="10" width="64" height="80" rx="30" fill={`url(#${gradient})`} />
      ) : (
        <rect x="26" y="8" width="48" height="84" rx="8" fill={`url(#${gradient})`} />
      )}
      <rect x="33" y="18" width="34" height="24" rx="2" fill="#1a1f2e" opacity="0.85" />
      <rect x="36" y="21" width="28" height="4" fill="#5dd6cd" opacity="0.7" />
      <circle cx="50" cy="60" r="11" fill="#ffffff" opacity="0.85" />
      <circle cx="50" cy="60" r="4" fill={dark} />
      {model !== "karma" && (
        <text x="50" y="84" textAnchor="middle" fontSize="9" fontWeight="700" fill="#ffffff">
          Rio
        </text>
      )}
    </svg>
  );
});

export const SPARK_STEP_MS = 1000;

// The spark's flicker: its class "bright" toggles every second while the page is on screen. A
// timer that changes one attribute costs two small repaints per cycle, where an infinite CSS
// animation keeps the web view drawing frames for as long as the screen shows.
function useSparkFlicker() {
  const spark = useRef<SVGPathElement>(null);
  const visible = usePageVisible();
  useEffect(() => {
    if (!visible) return;
    const timer = window.setInterval(() => spark.current?.classList.toggle("bright"), SPARK_STEP_MS);
    return () => window.clearInterval(timer);
  }, [visible]);
  return spark;
}

// A computer with screen, stand and base, a cable with a spark between two plugs, and a player.
export const ConnectIllustration = memo(function ConnectIllustration() {
  const spark = useSparkFlicker();
  return (
    <div className="connect-illustration-art">
      <svg width="150" height="100" viewBox="0 0 150 100" aria-hidden="true">
        <rect x="4" y="14" width="84" height="56" rx="3" fill="#ffffff" stroke="#4a5468" strokeWidth="3" />
        <rect x="11" y="21" width="70" height="42" fill="#e6f7f5" />
        <rect x="40" y="70" width="12" height="12" fill="#4a5468" />
        <rect x="26" y="82" width="40" height="5" rx="2" fill="#4a5468" />
        <path d="M88 50 H104" stroke="#4a5468" strokeWidth="3" fill="none" />
        <rect x="104" y="45" width="8" height="10" fill="#39c5bb" />
        <path ref={spark} className="connect-spark" d="M116 42 L120 50 L116 50 L120 58" stroke="#d68a00" strokeWidth="2.5" fill="none" />
        <rect x="124" y="45" width="8" height="10" fill="#39c5bb" />
        <path d="M132 50 H146" stroke="#4a5468" strokeWidth="3" fill="none" />
      </svg>
      <DeviceIllustration model="rio-500" size={72} />
    </div>
  );
});
