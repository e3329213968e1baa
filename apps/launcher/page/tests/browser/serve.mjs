// Serves the built page on 127.0.0.1 the way the launcher does: a path that names no file falls
// back to the main page, and every page goes out with the content security policy.
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join, relative, sep } from "node:path";

const TYPES = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".webp": "image/webp",
  ".woff2": "font/woff2",
  ".wasm": "application/wasm",
};

export function listFiles(folder) {
  const out = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) out.push(...listFiles(path));
    else out.push(path);
  }
  return out;
}

/** Reads the built page into memory: "/path" to bytes, and the script hashes for the policy. */
export function loadDist(dist) {
  const files = new Map();
  const scriptHashes = [];
  for (const path of listFiles(dist)) {
    const bytes = readFileSync(path);
    const key = "/" + relative(dist, path).split(sep).join("/");
    files.set(key, bytes);
    if (key.endsWith(".js")) scriptHashes.push(`'sha256-${createHash("sha256").update(bytes).digest("base64")}'`);
  }
  return { files, scriptHashes };
}

export function contentSecurityPolicy(scriptHashes) {
  return [
    "default-src 'self'",
    "connect-src 'self' ipc: http://ipc.localhost",
    "font-src 'self' data:",
    "img-src 'self' asset: http://asset.localhost data: blob:",
    "media-src 'self' asset: http://asset.localhost blob:",
    `script-src 'self' ${scriptHashes.join(" ")}`.trim(),
    "style-src 'self' 'unsafe-inline'",
    "worker-src 'self' blob:",
  ].join("; ");
}

function lookup(files, rawPath) {
  let path = rawPath.endsWith("/") ? rawPath.slice(0, -1) : rawPath;
  try {
    path = decodeURIComponent(path);
  } catch {
    // an undecodable path is looked up as it is and ends at the main page
  }
  const candidate = path === "" ? "index.html" : path.replace(/^\//, "");
  for (const name of [candidate, `${candidate}.html`, `${candidate}/index.html`, "index.html"]) {
    const key = name.startsWith("/") ? name : `/${name}`;
    if (files.has(key)) return key;
  }
  return null;
}

export function startServer(dist) {
  const { files, scriptHashes } = loadDist(dist);
  const policy = contentSecurityPolicy(scriptHashes);
  const server = createServer((request, response) => {
    const url = new URL(request.url ?? "/", "http://127.0.0.1");
    const served = lookup(files, url.pathname);
    if (!served) {
      response.writeHead(500, { "Content-Type": "text/plain" });
      response.end(`asset not found: ${url.pathname}`);
      return;
    }
    const headers = { "Content-Type": TYPES[extname(served)] ?? "text/html", "Cache-Control": "no-store" };
    if (served.endsWith(".html")) headers["Content-Security-Policy"] = policy;
    response.writeHead(200, headers);
    response.end(files.get(served));
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, port: server.address().port, policy }));
  });
}
