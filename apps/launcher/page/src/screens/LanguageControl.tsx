// The language row of Settings: automatic, Turkish or English.
import { useTranslation } from "react-i18next";
import { ensureEnglish, languageNames, switchLanguage, systemLanguage, type LanguagePick } from "../i18n";
import { usePrefs } from "../prefs/store";
import { motion } from "../startup/page";

const OPTIONS: LanguagePick[] = ["auto", "tr", "en"];

export function LanguageControl() {
  const { t } = useTranslation();
  const pick = usePrefs((state) => state.language);
  const set = usePrefs((state) => state.set);
  const system = systemLanguage();

  const choose = (option: LanguagePick) => {
    set("language", option);
    void switchLanguage(option, motion.reduced() ? 0 : 170).catch(() => {});
  };
  const prepare = () => void ensureEnglish().catch(() => {});

  return (
    <div className="setting-row">
      <span className="setting-label" id="language-label">
        {t("settings.general.language")}
      </span>
      <div
        className="segmented"
        role="radiogroup"
        aria-labelledby="language-label"
        onPointerEnter={prepare}
        onFocus={prepare}
      >
        {OPTIONS.map((option) => (
          <button
            key={option}
            type="button"
            role="radio"
            aria-checked={pick === option}
            data-option={option}
            lang={option === "auto" ? undefined : option}
            className={pick === option ? "segment active" : "segment"}
            onClick={() => choose(option)}
          >
            {option === "auto" ? (
              <>
                {t("settings.general.languageAuto")}{" "}
                <span className="hint" lang={system}>
                  ({languageNames[system]})
                </span>
              </>
            ) : (
              languageNames[option]
            )}
          </button>
        ))}
      </div>
    </div>
  );
}
