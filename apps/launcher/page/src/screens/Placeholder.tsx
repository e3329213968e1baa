// Screens that are not built yet show their name and a short note.
import { useTranslation } from "react-i18next";

export function PlaceholderScreen({ titleKey }: { titleKey: string }) {
  const { t } = useTranslation();
  return (
    <section className="screen">
      <h1>{t(titleKey)}</h1>
      <p className="muted">{t("common.comingSoon")}</p>
    </section>
  );
}
