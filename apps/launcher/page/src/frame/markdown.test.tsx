import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { Markdown, withoutHtml } from "./markdown";

const render = (text: string) => renderToStaticMarkup(<Markdown text={text} openLink={() => {}} />);

describe("the news reader's Markdown", () => {
  it("reads headings, lists, emphasis, code and web links", () => {
    const html = render("# Yeni sezon\n\nBu **hafta** _çift_ XP ve `/spawn`.\n\n- Etkinlik\n- [Kurallar](https://zorvanta.example/kurallar)\n\n1. Bir\n2. İki");
    expect(html).toContain("<h2>Yeni sezon</h2>");
    expect(html).toContain("<p>Bu <strong>hafta</strong> <em>çift</em> XP ve <code>/spawn</code>.</p>");
    expect(html).toContain('<li><a href="https://zorvanta.example/kurallar" rel="noopener noreferrer">Kurallar</a></li>');
    expect(html).toContain("<ol><li>Bir</li><li>İki</li></ol>");
  });

  it("never turns the text into markup or a foreign link", () => {
    const html = render(
      'Merhaba <script>fetch("x")</script><img src=x onerror="alert(1)"><b>kalın</b> [tıkla](javascript:alert(1)) [dosya](file:///etc/passwd) <style>*{}</style>',
    );
    expect(html).not.toMatch(/<script|<img|<b>|onerror|javascript:|file:|<style|fetch/);
    expect(html).toContain("kalın");
    expect(html).toContain("tıkla");
  });

  it("drops an unclosed script to the end of the text", () => {
    expect(withoutHtml("önce <script>kötü kod")).toBe("önce ");
    expect(withoutHtml("a <!-- gizli --> b")).toBe("a  b");
  });
});
