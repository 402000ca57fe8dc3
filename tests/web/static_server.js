// The browser tests' own static server (page_test.js, firefox_test.js): the files of a
// folder with their types, Last-Modified and the 304 a browser's revalidation expects,
// as a static host answers, on 127.0.0.1; it adds up the bytes it sent (headers and
// bodies), and it can be stopped as a host gone away and started again on its port.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.json': 'application/json', '.txt': 'text/plain', '.zip': 'application/zip',
};

// With validators false it sends no Last-Modified, as some servers do (dazo-board's
// --web, on cpp-httplib 0.11): a browser can then reuse nothing it has without
// downloading it again.
function makeServer(folder, { validators = true } = {}) {
  const siteDir = path.resolve(folder);
  const served = { bytes: 0, requests: [] };
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    let file = path.join(siteDir, pathname);
    if (!file.startsWith(siteDir)) file = siteDir + '/missing';
    if (pathname.endsWith('/')) file = path.join(file, 'index.html');
    let stat = null;
    try {
      stat = fs.statSync(file);
    } catch (error) {
      stat = null;
    }
    let status = 200;
    let body = Buffer.alloc(0);
    const headers = {};
    if (!stat || !stat.isFile()) {
      status = 404;
      body = Buffer.from('not found\n');
      headers['Content-Type'] = 'text/plain';
    } else {
      const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
      if (validators) headers['Last-Modified'] = modified.toUTCString();
      headers['Content-Type'] = types[path.extname(file)] || 'application/octet-stream';
      const since = Date.parse(request.headers['if-modified-since'] || '');
      if (!Number.isNaN(since) && modified.getTime() <= since) status = 304;
      else body = fs.readFileSync(file);
    }
    headers['Content-Length'] = body.length;
    response.writeHead(status, headers);
    response.end(request.method === 'HEAD' ? undefined : body);
    served.requests.push(`${status} ${pathname}`);
    // What went over the wire for this answer: its status line, headers and body.
    response.on('finish', () => {
      served.bytes += Buffer.byteLength(response._header || '') + (request.method === 'HEAD' ? 0 : body.length);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return {
    served,
    port: 0,
    async start(port = 0) {
      await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve());
      });
      this.port = server.address().port;
    },
    // Stopped as a host gone away: every connection closed, no new one taken.
    async stop() {
      const closed = new Promise((resolve) => server.close(() => resolve()));
      for (const socket of sockets) socket.destroy();
      await closed;
    },
    reset() {
      served.bytes = 0;
      served.requests = [];
    },
  };
}

module.exports = { makeServer };
