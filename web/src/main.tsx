import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./app/App";
import { holdUntilFontLoads } from "./app/fontLoad";
import { watchPageVisibility } from "./app/pageVisibility";
import "./styles/index.css";

watchPageVisibility();
void holdUntilFontLoads();

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}
