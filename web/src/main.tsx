import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { startFontLoad } from "./app/fontLoad";
import { watchPageVisibility } from "./app/pageVisibility";
import "./styles/index.css";

watchPageVisibility();
startFontLoad();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
