import { useCallback, useRef, useState } from "react";

// A state that a poll may set as often as it likes: a value that reads the same as the one held
// schedules nothing, so an answer that brings no news draws nothing again. (React's own check
// lets one such update through after every change, and the views under it would be asked again.)
export function useKeptState<T>(initial: T | (() => T)): [T, (next: T) => void] {
  const [value, setValue] = useState(initial);
  // What is held and, once compared, its JSON text; only `keep` changes the value.
  const held = useRef<{ value: T; text?: string }>({ value });
  const keep = useCallback((next: T) => {
    const text = JSON.stringify(next);
    const current = held.current;
    if ((current.text ??= JSON.stringify(current.value)) === text) return;
    held.current = { value: next, text };
    setValue(next);
  }, []);
  return [value, keep];
}
