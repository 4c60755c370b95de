// A small static server for the browser build: serves a folder on the loopback address and
// sends a file's .gz twin (Content-Encoding: gzip) where the browser takes gzip.
//   node tools/web/serve.mjs [folder] [port]      (defaults: build/web, 8080; port 0: any free one)
import { createServer } from 'node:http';
import { createReadStream, statSync } from 'node:fs';
import { resolve, extname, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json', '.css': 'text/css; charset=utf-8', '.ico': 'image/x-icon',
};

function fileOf(path) {
  try {
    const st = statSync(path);
    return st.isFile() ? st : null;
  } catch {
    return null;
  }
}

// Resolves to { server, url } once listening. `log` gets one line per request when given.
export function serve(folder, port = 0, log = null) {
  const root = resolve(folder);
  const server = createServer((req, res) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (pathname.endsWith('/')) pathname += 'index.html';
    const path = resolve(root, '.' + pathname);
    // Nothing outside the folder, whatever the address says.
    if (path !== root && !path.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const plain = fileOf(path);
    if (!plain) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      log?.(`404 ${pathname}`);
      return;
    }
    const headers = {
      'Content-Type': types[extname(path)] || 'application/octet-stream',
      'Cache-Control': 'no-cache',
      Vary: 'Accept-Encoding',
    };
    let file = path;
    let size = plain.size;
    const gz = fileOf(path + '.gz');
    if (gz && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      file = path + '.gz';
      size = gz.size;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = size;
    res.writeHead(200, headers);
    log?.(`200 ${pathname} ${size}${headers['Content-Encoding'] ? ' gzip' : ''}`);
    if (req.method === 'HEAD') res.end();
    else createReadStream(file).pipe(res);
  });
  return new Promise((ok, fail) => {
    server.once('error', fail);
    server.listen(port, '127.0.0.1', () => {
      ok({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const folder = process.argv[2] || 'build/web';
  const port = Number(process.argv[3] ?? 8080);
  const { url } = await serve(folder, port);
  console.log(`Ricochet is served at ${url} (Ctrl-C stops)`);
}
