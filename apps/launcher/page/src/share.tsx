// Start-up of the share window's page: its texts in the player's language. What it shows comes
// with the share window itself.
import "@fontsource-variable/figtree";
import "@fontsource-variable/tektur";
import "./styles.css";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { initLanguage } from "./i18n";
import { usePrefs } from "./prefs/store";

async function start(): Promise<void> {
  const container = document.getElementById("root");
  if (!container) throw new Error("#root missing");
  await initLanguage(usePrefs.getState().language).catch(() => {});
  createRoot(container).render(
    <StrictMode>
      <div className="share-stage" />
    </StrictMode>,
  );
}

void start();
