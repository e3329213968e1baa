// Records what the page saw when its first module ran.
window.__fixture = {
  moduleRan: true,
  systemBeforeModule: typeof window.__ZR_TEST_INIT__ !== "undefined" ? window.__ZR_TEST_INIT__ : null,
  inlineRanBeforeModule: window.__inlineRan === true,
  bridge: typeof window.__ZR_INTERNALS__ === "object",
};
