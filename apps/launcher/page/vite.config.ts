import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const here = import.meta.dirname;

// The English texts are a chunk of their own, imported once the page knows its language.
// The main page preloads it beside its other modules, so that an English first screen does
// not wait for one more fetch after all of them have run.
function preloadEnglish(): Plugin {
  return {
    name: "zr-preload-english",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        if (!context.bundle || !context.filename.endsWith("index.html")) return [];
        const english = Object.values(context.bundle).find(
          (output) => output.type === "chunk" && output.facadeModuleId?.endsWith("/src/i18n/en.ts"),
        );
        if (!english) return [];
        const attrs = { rel: "modulepreload", crossorigin: true, href: `/${english.fileName}` };
        return [{ tag: "link", attrs, injectTo: "head" }];
      },
    },
  };
}

export default defineConfig({
  plugins: [react(), preloadEnglish()],
  base: "/",
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    // The launcher stores every file itself; inlining small assets as data URLs only makes
    // the policy harder to keep.
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      input: {
        main: resolve(here, "index.html"),
        voice: resolve(here, "voice.html"),
        share: resolve(here, "share.html"),
      },
      output: {
        chunkFileNames: (chunk) =>
          chunk.name === "rolldown-runtime" ? "assets/runtime-[hash].js" : "assets/[name]-[hash].js",
        // Named chunks by role, so that the stored page keeps a stable, readable set of files.
        codeSplitting: {
          groups: [
            // the 3D player model is fetched when first shown, with its engine
            { name: "skin-viewer", test: /node_modules\/(three|skinview3d|skinview-utils)\//, priority: 95 },
            { name: "core", test: /\/src\/bridge\/core\.ts$/, priority: 90 },
            { name: "links", test: /\/src\/links\.ts$/, priority: 80 },
            { name: "flag", test: /\/src\/i18n\/(format|turkish)\.ts$/, priority: 70 },
            { name: "i18n", test: /node_modules\/(i18next|react-i18next)\/|\/src\/i18n\/(index|tr|tr-cloud-diz)\.ts$/, priority: 60 },
            { name: "api", test: /\/src\/(backend|bridge)\//, priority: 50 },
            {
              name: "router",
              test: /node_modules\/@tanstack\/|\/src\/(router\.tsx|location\.ts|queryClient\.ts|screens\/)/,
              priority: 40,
            },
            {
              name: "styles",
              test: /node_modules\/|\/src\/(prefs|generated|startup)\//,
              priority: 30,
            },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    // DOM tests that walk a whole flow take a few seconds on a busy two-core machine.
    testTimeout: 20000,
  },
});
