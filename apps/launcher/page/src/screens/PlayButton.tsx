// Play for one installation; what the controller decides is told in a toast until its dialogs exist.
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { play } from "../play";

export function PlayButton({ instanceId }: { instanceId: string }) {
  const { t } = useTranslation();
  const press = async () => {
    const decision = await play.press(instanceId);
    switch (decision.kind) {
      case "needAccount":
        toast(t("play.needAccount"));
        break;
      case "switch":
        toast(
          decision.reason === "preparing"
            ? t("play.alreadyPreparing")
            : decision.memoryShort
              ? t("play.memoryShort")
              : t("play.playAgain"),
        );
        break;
      case "started":
      case "ignored":
      case "worldOpen":
        break;
    }
  };
  return (
    <button type="button" className="button primary" onClick={() => void press()}>
      {t("play.play")}
    </button>
  );
}
