// The props that let an element that is no button act on a click (a row or a text that opens
// to show more) take the focus by Tab and act on Enter or Space, as a button does.

import type { KeyboardEvent } from "react";

export function pressable(onPress: () => void, expanded: boolean) {
  return {
    tabIndex: 0,
    "aria-expanded": expanded,
    onClick: onPress,
    onKeyDown: (event: KeyboardEvent<HTMLElement>) => {
      if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
      event.preventDefault();
      onPress();
    },
  };
}
