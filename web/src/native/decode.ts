// Reading a value whose type nobody vouches for: a command's answer or an event's payload as it
// crossed from the back-end, or what the web view's storage kept from an earlier page. The rest
// of the page reads the typed values these give and never looks at the raw ones again.

export type Fields = Readonly<Record<string, unknown>>;

export function text(value: unknown): string {
  return typeof value === "string" ? value : "";
}

// A size, a count, a file or unit number: finite and not negative, else 0.
export function count(value: unknown): number {
  return isCount(value) ? value : 0;
}

export function isCount(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0;
}

// A count, or null when there is none.
export function optionalCount(value: unknown): number | null {
  return isCount(value) ? value : null;
}

export function flag(value: unknown): boolean {
  return value === true;
}

export function isFields(value: unknown): value is Fields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

// The fields of a record; anything else has none, so each field reads as its blank.
export function fieldsOf(value: unknown): Fields {
  return isFields(value) ? value : {};
}

// The items of a list, each read by `item`; an item it answers null for is left out. Anything
// but a list has no items.
export function listOf<T>(value: unknown, item: (raw: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const items: T[] = [];
  for (const raw of value) {
    const read = item(raw);
    if (read !== null) items.push(read);
  }
  return items;
}

export function textList(value: unknown): string[] {
  return Array.isArray(value) ? value.map(String) : [];
}

// JSON text read back, or undefined when it is not JSON.
export function parsedJson(textValue: string): unknown {
  try {
    return JSON.parse(textValue);
  } catch {
    return undefined;
  }
}
