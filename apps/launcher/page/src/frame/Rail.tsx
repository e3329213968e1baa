// The navigation rail: the logo (home), the screens with the marker of unseen news, and at the
// bottom the friends entry (while the social feature is on and the entry is placed here) and
// Settings.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Link, useRouterState } from "@tanstack/react-router";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { social } from "../clients/rooms";
import { friendsGlance, newerView, readSocialView, type FriendsGlance } from "../clients/socialView";
import type { SocialView } from "../generated/bindings";
import { useHomeContent } from "./Background";
import { hasUnseenNews, useNewsSeen } from "./newsSeen";
import { placeOf, usePlacement } from "./placement";

const ICONS: Record<string, ReactNode> = {
  home: <path d="M3 11l9-7 9 7v9a1 1 0 0 1-1 1h-5v-6h-6v6H4a1 1 0 0 1-1-1z" />,
  library: <path d="M4 4h5v16H4zM10 4h4v16h-4zM15.5 5l3.8-1 2.7 15.5-3.8 1z" />,
  news: <path d="M4 5h13v14H6a2 2 0 0 1-2-2zM17 9h3v8a2 2 0 0 1-2 2h-1M7 9h7M7 13h7M7 16h4" />,
  friends: <path d="M9 11a3.5 3.5 0 1 0 0-7 3.5 3.5 0 0 0 0 7zM2.5 20a6.5 6.5 0 0 1 13 0M16 4.3a3.5 3.5 0 0 1 0 6.4M18 14.2a6.5 6.5 0 0 1 3.5 5.8" />,
  diz: <path d="M6 8h12v10H6zM9 4v4M15 4v4M9 12h1M14 12h1M9 15h6M3 12h3M18 12h3" />,
  settings: (
    <path d="M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM19.4 13.5l1.6 1.2-2 3.4-1.9-.7a7 7 0 0 1-2 1.2L14.8 21h-4l-.3-2.4a7 7 0 0 1-2-1.2l-1.9.7-2-3.4 1.6-1.2a7 7 0 0 1 0-2.3L4.6 10l2-3.4 1.9.7a7 7 0 0 1 2-1.2L10.8 3h4l.3 2.4a7 7 0 0 1 2 1.2l1.9-.7 2 3.4-1.6 1.2a7 7 0 0 1 0 2.3z" />
  ),
};

const SCREENS = [
  { to: "/", icon: "home", key: "nav.home" },
  { to: "/library", icon: "library", key: "nav.library" },
  { to: "/news", icon: "news", key: "nav.news" },
  { to: "/diz", icon: "diz", key: "nav.diz" },
] as const;

function Icon({ name }: { name: string }) {
  return (
    <svg className="rail-icon" viewBox="0 0 24 24" aria-hidden="true">
      {ICONS[name]}
    </svg>
  );
}

export const SOCIAL_VIEW_KEY = ["social-view"] as const;

export function useSocialView() {
  const queryClient = useQueryClient();
  useEffect(() => {
    let off: (() => void) | null = null;
    let gone = false;
    void social
      .onView((payload: unknown) => queryClient.setQueryData<SocialView>(SOCIAL_VIEW_KEY, (shown) => newerView(shown, payload)))
      .then((unsubscribe) => (gone ? unsubscribe() : (off = unsubscribe)))
      .catch(() => {});
    return () => {
      gone = true;
      off?.();
    };
  }, [queryClient]);
  return useQuery({ queryKey: SOCIAL_VIEW_KEY, queryFn: () => readSocialView(() => social.state()), staleTime: Infinity });
}


/** Unseen news exist and News is not the screen shown. */
function useNewsMarker(): boolean {
  const path = useRouterState({ select: (state) => state.location.pathname });
  const home = useHomeContent();
  const seen = useNewsSeen();
  const news = home.data?.news ?? [];
  const onNews = path === "/news";
  useEffect(() => {
    if (onNews && news.length > 0) seen.sawNews(news);
    // the list's content is what counts, not its identity
  }, [onNews, news.map((item) => `${item.id}@${item.publishedAt}`).join(",")]);
  return !onNews && hasUnseenNews(news, seen, Date.now());
}

function glanceText(t: (key: string, values?: Record<string, unknown>) => string, glance: FriendsGlance): string {
  switch (glance.kind) {
    case "ready":
      return glance.friends === 0 ? t("rail.friends.none") : t("rail.friends.online", { count: glance.online });
    case "hidden":
    case "signedOut":
      return t("rail.friends.signedOut");
    default:
      return t("rail.friends.connecting");
  }
}

/** The friends entry: how things stand at a glance, and a short card with more when pressed. */
function FriendsEntry({ view }: { view: SocialView }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const cardId = useId();
  const glance = friendsGlance(view);
  const status = glanceText(t, glance);
  const waiting = glance.kind === "ready" ? glance.waiting : 0;

  useEffect(() => {
    if (!open) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      setOpen(false);
      button.current?.focus();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [open]);

  const online = view.friends.filter((friend) => friend.state !== "offline").slice(0, 5);
  return (
    <div className="rail-friends" data-state={glance.kind}>
      <button
        ref={button}
        type="button"
        className="rail-link"
        aria-expanded={open}
        aria-controls={cardId}
        onClick={() => setOpen(!open)}
      >
        <Icon name="friends" />
        <span className="rail-friends-text">
          {t("rail.friends.title")}
          <span className="rail-friends-status">{status}</span>
        </span>
        {waiting > 0 && (
          <>
            <span className="rail-count" aria-hidden="true">
              {waiting > 99 ? "99+" : waiting}
            </span>
            <span className="sr-only">{t("rail.friends.waiting", { count: waiting })}</span>
          </>
        )}
      </button>
      {open && (
        <section id={cardId} className="rail-card" aria-label={t("rail.friends.title")}>
          <strong>{t("rail.friends.title")}</strong>
          {glance.kind === "signedOut" || glance.kind === "hidden" ? (
            <p className="small muted">{t("rail.friends.signedOutBody")}</p>
          ) : glance.kind === "ready" ? (
            <>
              <p className="small muted">
                {glance.friends === 0 ? t("rail.friends.noneBody") : t("rail.friends.count", { count: glance.friends, online: glance.online })}
              </p>
              {online.length > 0 && (
                <ul className="rail-card-list">
                  {online.map((friend) => (
                    <li key={friend.id} data-state={friend.state}>
                      <span className="presence-dot" aria-hidden="true" />
                      {friend.name}
                      <span className="small muted"> · {t(`rail.friends.state.${friend.state}`)}</span>
                    </li>
                  ))}
                </ul>
              )}
              {waiting > 0 && <p className="small">{t("rail.friends.waiting", { count: waiting })}</p>}
            </>
          ) : (
            <div className="skeleton rail-card-skeleton" aria-busy="true" />
          )}
        </section>
      )}
    </div>
  );
}

export function Rail() {
  const { t } = useTranslation();
  const marker = useNewsMarker();
  const socialView = useSocialView();
  const friendsPlace = usePlacement((state) => placeOf(state.chosen, "friends"));
  const showFriends = socialView.data?.enabled === true && friendsPlace === "rail";
  return (
    <nav className="rail" aria-label={t("nav.main")}>
      <Link to="/" className="rail-logo" aria-label={t("nav.logo")}>
        <svg viewBox="0 0 32 32" aria-hidden="true">
          <path d="M6 7h20v4L13 22h13v4H6v-4l13-11H6z" />
        </svg>
      </Link>
      {SCREENS.map((item) => (
        <Link key={item.to} to={item.to} className="rail-link" activeOptions={{ exact: item.to === "/" }}>
          <Icon name={item.icon} />
          {t(item.key)}
          {item.icon === "news" && marker && (
            <>
              <span className="rail-marker" aria-hidden="true" title={t("rail.newsMarker")} />
              <span className="sr-only">{t("rail.newsMarker")}</span>
            </>
          )}
        </Link>
      ))}
      <span className="rail-spacer" />
      {showFriends && socialView.data && <FriendsEntry view={socialView.data} />}
      <Link to="/settings" className="rail-link">
        <Icon name="settings" />
        {t("nav.settings")}
      </Link>
    </nav>
  );
}
