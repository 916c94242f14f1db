#pragma once

#include "content/Blocks.h"

#include <QStringList>

namespace zorva::test {

// A compact, readable form of a block list for table tests:
// "p:text", "h2:Title", "li:item", "n3:item", "code(lang):…", "mermaid:…",
// "latex:…", "img:url|alt" ("img:url|alt|→link" for a linked image), "table:a,b/LT/1,2;3,4", joined with " ¦ ";
// line breaks inside a block show as "⏎".
inline QString describe(const QList<content::Block>& blocks) {
  using Kind = content::Block::Kind;
  QStringList out;
  for (const content::Block& b : blocks) {
    QString s;
    switch (b.kind) {
      case Kind::header: s = QStringLiteral("h%1:%2").arg(b.level).arg(b.content); break;
      case Kind::listItem: s = QStringLiteral("li:") + b.content; break;
      case Kind::numberedListItem: s = QStringLiteral("n%1:%2").arg(b.number).arg(b.content); break;
      case Kind::codeBlock: s = QStringLiteral("code(%1):%2").arg(b.language.value_or(QStringLiteral("-")), b.code); break;
      case Kind::mermaidBlock: s = QStringLiteral("mermaid:") + b.code; break;
      case Kind::latexBlock: s = QStringLiteral("latex:") + b.formula; break;
      case Kind::paragraph: s = QStringLiteral("p:") + b.content; break;
      case Kind::image:
        s = QStringLiteral("img:%1|%2").arg(b.url, b.alt.value_or(QStringLiteral("-")));
        if (!b.link.isEmpty()) s += QStringLiteral("|→") + b.link;
        break;
      case Kind::table: {
        QString align;
        for (content::ColumnAlignment a : b.alignments)
          align += a == content::ColumnAlignment::center ? u'C' : a == content::ColumnAlignment::trailing ? u'T' : u'L';
        QStringList rows;
        for (const QStringList& r : b.rows) rows.append(r.join(u','));
        s = QStringLiteral("table:%1/%2/%3").arg(b.headers.join(u','), align, rows.join(u';'));
        break;
      }
    }
    out.append(s.replace(u'\n', QStringLiteral("⏎")));
  }
  return out.join(QStringLiteral(" ¦ "));
}

// A few answers that use every kind of block, for streaming and benchmarks.
inline QStringList fixtureAnswers() {
  return {
      QStringLiteral("# Заголовок\n\nПервый абзац с **жирным** и *курсивом*,\nпродолжение строки.\n\n"
                     "- пункт один\n- пункт `два`\n✅ готово\n\n1. первый\n2. второй\n\n"
                     "```python\ndef f(x):\n    return x * 2  # comment\n```\n\nТекст после кода.\n"),
      QStringLiteral("| Имя | Значение |\n|:--|--:|\n| a | **1** |\n| b | $x^2$ |\nпосле таблицы\n\n"
                     "$$\nE = mc^2\n$$\n\nАбзац с формулой $a+b$ внутри.\n\n```mermaid\ngraph TD\nA-->B\n```\n"
                     "![схема](https://example.com/a.png)\nтекст ![](https://e.com/b.png) ещё\n"),
      QStringLiteral("Начало\n```\nне закрыт\n# не заголовок\n| не | таблица |\n"),
      QStringLiteral("$$x^2$$ (1)\n### Раздел\n12. Шаг\n1.5 кг муки\n| a |\nнет разделителя\n\n\n\nконец"),
      QStringLiteral("line\r\nwith CR\r\n\r\n- a\r\n* b\r\n• c\r\n#### Four\r\n####### Seven\r\n$$\r\nnot closed"),
      // Paragraphs of many lines, ended by every kind of line that can end one.
      QStringLiteral("Абзац строка один с **жирным\nи** переносом\nстрока *два*\n| a | b |\nстрока ![](https://e.com/c.png)\n"
                     "| x |\n|---|\n| 1 |\nпосле таблицы\nещё строка\n# Заголовок\nтекст\n$$a$$ хвост\nпродолжение\n"
                     "- пункт\nстрока после пункта\n```\nкод\n```\nконец\n![alt](https://e.com/d.png)\n   и ещё   \n"),
      // Tables: rows of uneven widths, one ended by a blank line, one by
      // text, one by a header, one at the very end; lines that only look
      // like separators.
      QStringLiteral("Вступление\n| Язык | Год | Заметка |\n| :--- | :-: | ---: |\n| Python | 1991 | **да** |\n"
                     "| Rust | 2010 | `cargo` и | лишняя |\n|Go|2009\n\n| Имя | Роль |\n| Анна - инженер | 30 |\n"
                     "| a | b |\n|---|---|\n| 1 | 2 |\nтекст после\n| x |\n|-|\n| y |\n# Заголовок\n"
                     "| h1 | h2 |\n|:--|--:|\n") +
          QStringLiteral("| ячейка | значение |\n").repeated(3) + QStringLiteral("| хвост | т"),
      // Image syntax in code spans (one open over lines), titles, linked images.
      QStringLiteral("Синтаксис картинки: `![подпись](адрес)` — пишите так.\n\nСтрока с `началом кода\nи ещё строка\n"
                     "и ![не картинка](https://e.com/n.png) внутри` и после ![картинка](https://e.com/y.png)\n\n"
                     "![Схема](https://e.com/s.png \"Заголовок\")\nтекст ![a](https://e.com/a.png 'т') и (скобки)\n\n"
                     "[![build](https://img.example/b.svg)](https://ci.example/x) "
                     "[![cov](https://img.example/c.svg \"c\")](https://cov.example/y)\n"
                     "Значок [![ok](https://img.example/ok.svg)](https://example.com) в строке, ``![a](u)`` и "
                     "it`s ![b](https://e.com/b.png)\nстрока `незакрытый код ![c](https://e.com/c.png)\n"),
  };
}

// Answers full of what the cleaners remove, including pieces whose match can
// span a chunk boundary: citation markers, file links with their label,
// video elements (one never closed), status lines, emoji sequences, and runs
// of line breaks and blanks that tidying removes.
inline QStringList cleanerFixtureAnswers() {
  return {
      QStringLiteral("Факт [1](https://www.a.ru/x) и ещё [[2]](https://a.ru/y).\n\n\n\nДругой [3](https://b.com/z)(скобка) "
                     "текст [12](https://c.org/path_(1)) конец 🙂  пробелы [7](https://d.net/q)\n\n\n  "),
      QStringLiteral("Файл готов к скачиванию:\n[отчёт.pdf](https://static.zorva.net/f/1.pdf)\n\nДругая ссылка "
                     "[сайт](https://example.com) и Файл готов к скачиванию [ещё](https://zorva.net/f/2.zip)\n"
                     "⏳ Генерирую видео...\nГотово\n  Generating image...  \nСоздаю изображение…\n\n\n\nФайл гото"),
      QStringLiteral("Видео:<VIDEO controls>\n<source src=\"\">\n<source  src=\"https://v.ru/clip.mp4\" type=\"video/mp4\">\n"
                     "</video>\n\n\n\nи текст 👨‍👩‍👧 семья 1️⃣ 🇷🇺 флаг ✅ готово <video><source src=\"a.mp4\"></video>."),
      QStringLiteral("Скобки [ без конца и [1] (https://no.ru) и [[7]](http://h.ru/a) а также [x](http) и [99](https://) "
                     "Создаю изображение...\n  ⏳ Создаю картинку...  \n```\nкод\n\n\n\nещё\n```\nконец"),
      QStringLiteral("Про тег <video> в тексте, который не закроется, и ссылка [4](https://e.ru/4)\n\n\n\nпосле"),
  };
}

// A first citation late in the answer: the whole text, blank runs in code
// included, is tidied from then on.
inline QString lateCitationAnswer() {
  return QStringLiteral("   \n\nНачало без маркеров\n\n\n\n```\nкод\n\n\n\nещё\n```\nи потом маркер [1](https://x.ru)\n"
                        "и ссылка на файл [f](https://zorva.net/f)\n\n\n\nконец");
}

}  // namespace zorva::test
