// A small Markdown reader for the launcher's own texts (news): headings, paragraphs, lists,
// emphasis, code and links, built as React elements only. Raw HTML never becomes markup: scripts
// and styles are dropped with their content, other tags are removed, and a link opens only when
// it is a web address.
import { Fragment, type ReactNode } from "react";

const WEB_ADDRESS = /^https?:\/\/[^\s]+$/i;

/** The text without HTML: scripts and styles with their content, then every other tag. */
export function withoutHtml(text: string): string {
  return text
    .replace(/<(script|style|iframe|object)\b[\s\S]*?(<\/\1\s*>|$)/gi, "")
    .replace(/<!--[\s\S]*?-->/g, "")
    .replace(/<\/?[a-z][^>]*>/gi, "");
}

type Inline = (url: string) => void;

function inline(text: string, open: Inline, key: string): ReactNode[] {
  const out: ReactNode[] = [];
  const pattern = /(\*\*([^*]+)\*\*|__([^_]+)__|\*([^*]+)\*|_([^_]+)_|`([^`]+)`|\[([^\]]+)\]\(([^)\s]+)\))/g;
  let last = 0;
  let index = 0;
  for (const match of text.matchAll(pattern)) {
    const at = match.index ?? 0;
    if (at > last) out.push(text.slice(last, at));
    const k = `${key}-${index++}`;
    if (match[2] ?? match[3]) out.push(<strong key={k}>{inline(match[2] ?? match[3], open, k)}</strong>);
    else if (match[4] ?? match[5]) out.push(<em key={k}>{inline(match[4] ?? match[5], open, k)}</em>);
    else if (match[6]) out.push(<code key={k}>{match[6]}</code>);
    else {
      const [label, url] = [match[7], match[8]];
      out.push(
        WEB_ADDRESS.test(url) ? (
          <a
            key={k}
            href={url}
            rel="noopener noreferrer"
            onClick={(event) => {
              event.preventDefault();
              open(url);
            }}
          >
            {inline(label, open, k)}
          </a>
        ) : (
          <Fragment key={k}>{label}</Fragment>
        ),
      );
    }
    last = at + match[0].length;
  }
  if (last < text.length) out.push(text.slice(last));
  return out;
}

/** The blocks of a Markdown text as React elements. */
export function Markdown({ text, openLink }: { text: string; openLink: (url: string) => void }) {
  const blocks = withoutHtml(text).replace(/\r\n?/g, "\n").split(/\n\s*\n/);
  return (
    <>
      {blocks.map((block, position) => {
        const lines = block.split("\n").filter((line) => line.trim() !== "");
        if (lines.length === 0) return null;
        const key = `b${position}`;
        const heading = /^(#{1,6})\s+(.*)$/.exec(lines[0]);
        if (heading && lines.length === 1) {
          const level = Math.min(heading[1].length + 1, 6);
          const Tag = `h${level}` as "h2";
          return <Tag key={key}>{inline(heading[2], openLink, key)}</Tag>;
        }
        if (lines.every((line) => /^\s*[-*+]\s+/.test(line)))
          return (
            <ul key={key}>
              {lines.map((line, item) => (
                <li key={item}>{inline(line.replace(/^\s*[-*+]\s+/, ""), openLink, `${key}-${item}`)}</li>
              ))}
            </ul>
          );
        if (lines.every((line) => /^\s*\d+[.)]\s+/.test(line)))
          return (
            <ol key={key}>
              {lines.map((line, item) => (
                <li key={item}>{inline(line.replace(/^\s*\d+[.)]\s+/, ""), openLink, `${key}-${item}`)}</li>
              ))}
            </ol>
          );
        if (lines.every((line) => line.startsWith(">")))
          return <blockquote key={key}>{inline(lines.map((line) => line.replace(/^>\s?/, "")).join(" "), openLink, key)}</blockquote>;
        return <p key={key}>{inline(lines.join(" "), openLink, key)}</p>;
      })}
    </>
  );
}
