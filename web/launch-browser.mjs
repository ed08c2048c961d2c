// The browser the page's tests drive: Debian's Chromium through the DevTools
// protocol, or Debian's Firefox ESR through WebDriver BiDi.
import puppeteer from "puppeteer-core";

export function launchBrowser(browserName) {
  return puppeteer.launch(browserName === "firefox" ? {
    browser: "firefox",
    executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
    headless: true,
  } : {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    // Chromium's sandbox refuses to run as root.
    args: process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [],
  });
}
