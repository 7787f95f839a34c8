// How far the player's walk of a unit has come while its list loads. It hears the walk's event
// itself, so a new figure redraws this box only and not the page around it: the page's work
// competes with the walk it is waiting for.

import { useEffect, useState } from "react";
import { listen } from "../../native";
import { fillPercent, unitBadge } from "./format";
import type { ListingProgress } from "./types";

export function ListingProgressBar() {
  const [progress, setProgress] = useState<ListingProgress | null>(null);
  useEffect(() => listen("listing-progress", setProgress), []);
  if (!progress) return null;
  return (
    <div className="listing-progress" role="progressbar" aria-valuenow={progress.read} aria-valuemax={progress.total}>
      <span className="listing-progress-text tabular">
        {unitBadge(progress.mem_unit)}：已读取 {progress.read} / {progress.total}
      </span>
      {/* Fed a few times a second: the steps move the bar without the width transition. */}
      <div className="progress-track">
        <div className="progress-fill streaming" style={{ width: `${fillPercent(progress.read, progress.total)}%` }} />
      </div>
    </div>
  );
}
