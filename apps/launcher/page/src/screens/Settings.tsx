// Settings: for now its General section with the language row.
import { useTranslation } from "react-i18next";
import { LanguageControl } from "./LanguageControl";

export function SettingsScreen() {
  const { t } = useTranslation();
  return (
    <section className="screen settings">
      <h1>{t("settings.title")}</h1>
      <h2>{t("settings.sections.general")}</h2>
      <LanguageControl />
    </section>
  );
}
