// The screens of the page come from screens/index.ts only; the launcher hosts the player bar
// and the detail dialog under these names.

export * from "../screens";
export { DetailDialog as DetailDialogScreen, PlayerBar as PlayerBarScreen } from "../screens";
