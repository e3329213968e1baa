// A plain list of an installation's files for the tabs that only list them here.
import { useTranslation } from "react-i18next";

export type ContentItem = { key: string; name: string; note?: string; on?: boolean };

export function ContentList({ items }: { items: ContentItem[] }) {
  const { t } = useTranslation();
  if (items.length === 0) return <p className="muted">{t("instance.empty")}</p>;
  return (
    <ul className="server-list">
      {items.map((item) => (
        <li key={item.key} className="server-row">
          <span className="grow">{item.name}</span>
          {item.note && <span className="muted">{item.note}</span>}
          {item.on === false && <span className="badge">{t("instance.off")}</span>}
        </li>
      ))}
    </ul>
  );
}
