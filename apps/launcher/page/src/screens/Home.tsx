// Home: the player's installations, the first thing the launcher shows.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { backend } from "../backend";
import { PlayButton } from "./PlayButton";

export function HomeScreen() {
  const { t } = useTranslation();
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances() });

  return (
    <section className="screen home">
      <header className="hero">
        <h1>{t("home.welcome")}</h1>
        <p>{t("home.subtitle")}</p>
        {backend.kind === "demo" && <p className="preview-note">{t("home.preview")}</p>}
      </header>
      {instances.isPending && <p className="muted">{t("home.loading")}</p>}
      {instances.isError && (
        <p className="error" role="alert">
          {t("home.loadFailed", { reason: instances.error.message })}
        </p>
      )}
      {instances.data && instances.data.length === 0 && <p className="muted">{t("home.noInstances")}</p>}
      {instances.data && instances.data.length > 0 && (
        <>
          <p className="muted">{t("instances.count", { count: instances.data.length })}</p>
          <ul className="instance-grid">
            {instances.data.map((instance) => (
              <li key={instance.id} className="instance-card">
                <strong>{instance.name}</strong>
                <span>
                  {t("instances.version", { version: instance.mcVersion })}
                  {instance.loader !== "vanilla" ? ` · ${t(`loaders.${instance.loader}`, { defaultValue: instance.loader })}` : ""}
                </span>
                <PlayButton instanceId={instance.id} />
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
