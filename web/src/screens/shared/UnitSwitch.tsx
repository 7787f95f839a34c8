interface UnitSwitchProps {
  value: number;
  onChange: (unit: number) => void;
  disabled?: boolean;
  /** Why the SD card cannot be chosen (shown as its hint), or nothing when it can. */
  sdUnavailable?: string | null;
}

// The memory-unit switch: "内置" (unit 0) and "SD 卡" (unit 1).
export function UnitSwitch({ value, onChange, disabled, sdUnavailable }: UnitSwitchProps) {
  return (
    <div className="mem-switch" role="group">
      {[
        [0, "内置"],
        [1, "SD 卡"],
      ].map(([unit, label]) => (
        <button
          key={unit}
          type="button"
          className={value === unit ? "active" : undefined}
          aria-pressed={value === unit}
          disabled={disabled || (unit === 1 && !!sdUnavailable)}
          title={unit === 1 && sdUnavailable ? sdUnavailable : undefined}
          onClick={() => onChange(unit as number)}
        >
          {label}
        </button>
      ))}
    </div>
  );
}

export function UnitBadge({ memUnit, short }: { memUnit: number; short?: boolean }) {
  const label = memUnit === 0 ? "内置" : short ? "SD" : "SD 卡";
  return <span className={`unit-badge mem-${memUnit === 0 ? 0 : 1}`}>{label}</span>;
}
