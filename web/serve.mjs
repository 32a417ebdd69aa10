// A small static server for the page on 127.0.0.1: web/ at /, the npm package's folder at
// /vantorel/. Prints the URL once it listens; stops on SIGTERM or SIGINT.
//   node web/serve.mjs PACKAGE_DIR [PORT]      (PORT 0 or none: any free port)
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const webDir = path.dirname(fileURLToPath(import.meta.url));
const packageDir = path.resolve(process.argv[2] ?? '');
const port = Number(process.argv[3] ?? 0);
if (!process.argv[2]) {
  console.error('usage: node web/serve.mjs PACKAGE_DIR [PORT]');
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wav': 'audio/wav',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The file a URL path names inside root, or null when it would leave root.
function inside(root, urlPath) {
  const file = path.resolve(root, '.' + path.posix.normalize('/' + urlPath));
  return file === root || file.startsWith(root + path.sep) ? file : null;
}

const server = createServer(async (request, response) => {
  const urlPath = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = urlPath.startsWith('/vantorel/')
    ? inside(packageDir, urlPath.slice('/vantorel'.length))
    : inside(webDir, urlPath === '/' ? '/index.html' : urlPath);
  try {
    if (file === null || request.method !== 'GET') throw new Error('refused');
    const body = await readFile(file);
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream', 'cache-control': 'no-store' });
    response.end(body);
  } catch {
    response.writeHead(404, { 'content-type': 'text/plain' });
    response.end('not found\n');
  }
});

server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
for (const signal of ['SIGTERM', 'SIGINT']) process.on(signal, () => server.close(() => process.exit(0)));
