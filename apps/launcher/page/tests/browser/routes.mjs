// What the browser test visits, in both languages: every screen of the main window and the
// surfaces that open over them. A new screen joins the test with one entry here.
//
//   name    the screenshot's file name (<output>/<language>/<name>.png)
//   path    the route, as it follows "#" in the address
//   query   optional: demo switches for the page address (see src/backend/demo*.ts)
//   ready   a selector that is there once the screen has its data
//   open    optional: what to do on the screen before it is checked (opens a dialog, a tab...)

export const SCREENS = [
  { name: "home", path: "/", ready: ".instance-card" },
  { name: "library", path: "/library", ready: ".screen h1" },
  { name: "instance", path: "/library/zorvanta-survival", ready: ".screen h1" },
  { name: "news", path: "/news", ready: ".screen h1" },
  { name: "diz", path: "/diz", ready: ".screen h1" },
  { name: "settings", path: "/settings", ready: ".segmented" },
  { name: "news-reader", path: "/?news=kis-sezonu", ready: ".news-reader article ul" },
  {
    name: "friends-entry",
    path: "/",
    query: "social=online",
    ready: ".rail-friends[data-state='ready'] .rail-card",
    open: async (page) => {
      await page.waitForSelector(".rail-friends[data-state='ready']");
      await page.click(".rail-friends > button");
    },
  },
  {
    name: "account-centre",
    path: "/",
    ready: ".account-centre .account-row",
    open: async (page) => {
      await page.click(".account-switcher");
    },
  },
  {
    name: "account-centre-add",
    path: "/",
    query: "import=found",
    ready: ".account-centre .found-names",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre [data-action='add']");
    },
  },
  {
    name: "account-centre-edit",
    path: "/",
    ready: ".account-centre .account-edit .avatar-grid",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre .account-row[data-kind='offline'] [data-action='edit']");
    },
  },
  {
    name: "account-centre-skins",
    path: "/",
    ready: ".account-centre .skin-panel .cape-list",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre .account-row[data-kind='microsoft'] [data-action='skins']");
    },
  },
  {
    name: "account-centre-skin-history",
    path: "/",
    ready: ".account-centre .skin-history-entry[data-current] img",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre .account-row[data-kind='microsoft'] [data-action='skins']");
      await page.waitForSelector(".skin-history-entry img");
      await page.$eval(".skin-history", (section) => section.scrollIntoView());
    },
  },
  {
    name: "account-centre-zorvanta-skin",
    path: "/",
    ready: ".account-centre .zorvanta-skin[data-access='ready'] [data-link='here'] ~ .zorvanta-skin-choice canvas",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre .account-row[data-name='Madenci_Ali'] [data-action='skins']");
      await page.waitForSelector(".zorvanta-skin [data-action='pick']:not([disabled])");
      await page.click(".zorvanta-skin [data-action='pick']");
    },
  },
  {
    name: "account-centre-zorvanta-skin-signed-out",
    path: "/",
    query: "zskin=signedOut",
    ready: ".account-centre .zorvanta-skin[data-access='signedOut'] .notice",
    open: async (page) => {
      await page.click(".account-switcher");
      await page.click(".account-centre .account-row[data-name='Madenci_Ali'] [data-action='skins']");
    },
  },
];
