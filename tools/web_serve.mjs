// Serves the web build's folder (the page, its script, the wasm and the packed files) over HTTP.
// Usage: node tools/web_serve.mjs DIR [ADDRESS] [PORT]   (default 127.0.0.1 8080; port 0 picks a free one)
// Only files inside DIR are served, read-only; the address and port it listens on are printed.
import { createServer } from "node:http";
import { createReadStream, statSync } from "node:fs";
import { extname, join, normalize, resolve, sep } from "node:path";
import { pathToFileURL } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".ico": "image/x-icon",
};

/** Starts serving `dir`; resolves to the server once it listens. */
export function serve(dir, address = "127.0.0.1", port = 8080) {
  const root = resolve(dir);
  const server = createServer((req, res) => {
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let path;
    try {
      path = decodeURIComponent(new URL(req.url, "http://localhost").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (path.endsWith("/")) path += "index.html";
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    let info;
    try {
      info = statSync(file);
    } catch {
      info = null;
    }
    if (!info || !info.isFile()) {
      res.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
      return;
    }
    res.writeHead(200, {
      "Content-Type": TYPES[extname(file)] || "application/octet-stream",
      "Content-Length": info.size,
      "Cache-Control": "no-cache",
    });
    if (req.method === "HEAD") res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once("error", fail);
    server.listen(port, address, () => ok(server));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const [dir = "build/web", address = "127.0.0.1", port = "8080"] = process.argv.slice(2);
  const server = await serve(dir, address, Number(port));
  const { port: bound } = server.address();
  const host = address.includes(":") ? `[${address}]` : address;
  console.log(`serving ${resolve(dir)} at http://${host}:${bound}/  (Ctrl-C stops)`);
}
