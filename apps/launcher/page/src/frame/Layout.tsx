// The root layout that frames every screen: keepers, the rail, the backdrop, the title bar with
// the screen and the play bar, then the surfaces that open over them. While the player is not
// onboarded the onboarding covers everything and the screens under it take no input.
import { Outlet } from "@tanstack/react-router";
import { useStore } from "zustand";
import { isInShell } from "../bridge/core";
import { AccountSwitcher } from "../accounts/AccountCentre";
import { AccountCentreHost } from "../accounts/CentreHost";
import { centre } from "../accounts/centre";
import { usePrefs } from "../prefs/store";
import { PlayBar } from "../screens/PlayBar";
import { TitleBar } from "../screens/TitleBar";
import { Background } from "./Background";
import { Keepers } from "./Keepers";
import { NewsReader, useNewsParam } from "./NewsReader";
import { Onboarding } from "./Onboarding";
import { showsOnboarding } from "./onboarding";
import { Rail } from "./Rail";
import "./frame.css";

export function RootLayout() {
  const onboarded = usePrefs((state) => state.onboarded);
  const onboarding = showsOnboarding(onboarded, isInShell(), window.location.search);
  const centreOpen = useStore(centre, (state) => state.open);
  const news = useNewsParam();
  // the window's own buttons stay live above every surface: the window has no other frame
  const blocked = onboarding || centreOpen || news !== null;
  return (
    <>
      <Keepers />
      <div className="app" data-blocked={blocked || undefined}>
        <div className="frame-part" inert={blocked}>
          <Rail />
          <Background covered={blocked} />
        </div>
        <div className="main-column">
          <TitleBar>
            <span className="frame-part" inert={blocked}>
              <AccountSwitcher />
            </span>
          </TitleBar>
          <div className="frame-part" inert={blocked}>
            <main className="screen-area" id="screen">
              <Outlet />
            </main>
            <PlayBar />
          </div>
        </div>
      </div>
      {news !== null && !onboarding && !centreOpen && <NewsReader id={news} />}
      <AccountCentreHost covered={onboarding} />
      {onboarding && <Onboarding />}
    </>
  );
}
