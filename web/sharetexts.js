// Every text that the link and the lessons show, in German (the page's
// language at start) and English, in one table. The page's language choice
// picks the column once it exists; until then the page is German.
"use strict";
(() => {
  const Texts = {
    de: {
      copyLink: "Link kopieren",
      copyLinkTitle: "Einen Link auf diese Seite in die Zwischenablage legen, der die Sitzung bis jetzt enthält: wer ihn öffnet, sieht denselben Graphen",
      copied: "Link in der Zwischenablage",
      noClipboard: "Die Zwischenablage nimmt den Link nicht an. Er steht hier zum Kopieren:",
      linkTooLong: "Die Sitzung ist für einen Link zu lang. Bitte mit „Sitzung speichern“ als Datei weitergeben.",
      linkBroken: "Der Link ist beschädigt oder unvollständig: das Skript darin lässt sich nicht lesen. Der Graph bleibt leer.",
      linkTooLarge: "Das Skript in diesem Link ist größer als 1 MiB und wird nicht abgespielt. Der Graph bleibt leer.",
      lessons: "Lektionen",
      lessonsTitle: "Eine fertige Lektion abspielen (Taste l)",
      lessonChoose: "Lektion wählen …",
    },
    en: {
      copyLink: "Copy link",
      copyLinkTitle: "Put a link to this page on the clipboard that holds the session so far: whoever opens it sees the same graph",
      copied: "Link on the clipboard",
      noClipboard: "The clipboard does not take the link. Here it is to copy:",
      linkTooLong: "The session is too long for a link. Please pass it on as a file with “Save session”.",
      linkBroken: "The link is damaged or incomplete: the script in it cannot be read. The graph stays empty.",
      linkTooLarge: "The script in this link is larger than 1 MiB and is not played. The graph stays empty.",
      lessons: "Lessons",
      lessonsTitle: "Play a ready lesson (key l)",
      lessonChoose: "Choose a lesson …",
    },
  };
  // The page's language: German until the page can be switched.
  const language = () => (window.plateFace.language && window.plateFace.language()) || "de";
  window.plateFace.shareText = (key) => (Texts[language()] || Texts.de)[key];
  window.plateFace.shareLanguage = language;
})();
