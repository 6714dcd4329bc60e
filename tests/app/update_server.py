"""A loopback HTTPS server for the update-check tests.

Makes a self-signed certificate for 127.0.0.1 in the folder given as the first argument, then
listens on 127.0.0.1 only: HTTPS on one port, plain HTTP on a second, and a third port that
accepts connections and never answers. Prints "READY <https> <http> <stall> <ca file>" and serves
until it is killed.

Paths:
  /text?b=<body>      200 with the body (percent-encoded in the query)
  /status/<code>      that status with a short body
  /redirect-http      302 to the plain-HTTP server
  /redirect-https     302 to /text?b=1.0.1 on the HTTPS server
  /long               300 bytes: "1." repeated
  /chunks             "1.0" and, after a pause, ".1" as separate chunks
"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

folder = sys.argv[1]
cert = os.path.join(folder, "cert.pem")
key = os.path.join(folder, "key.pem")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

ports = {}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, code, body, extra=None):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(code)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(data)

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/text":
            query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
            self.send_body(200, query.get("b", [""])[0])
        elif url.path.startswith("/status/"):
            self.send_body(int(url.path.split("/")[-1]), "error page")
        elif url.path == "/redirect-http":
            self.send_body(302, "", {"Location": "http://127.0.0.1:%d/text?b=9.9.9" % ports["http"]})
        elif url.path == "/redirect-https":
            self.send_body(302, "", {"Location": "https://127.0.0.1:%d/text?b=1.0.1" % ports["https"]})
        elif url.path == "/long":
            self.send_body(200, "1." * 150)
        elif url.path == "/chunks":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for piece in (b"1.0", b".1"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                time.sleep(0.3)
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_body(404, "not found")


https = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
https.socket = context.wrap_socket(https.socket, server_side=True)
plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
stall = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
stall.bind(("127.0.0.1", 0))
stall.listen(8)
ports["https"] = https.server_address[1]
ports["http"] = plain.server_address[1]
held = []


def hold():
    while True:
        conn, _ = stall.accept()
        held.append(conn)  # accepted, never answered


for target in (https.serve_forever, plain.serve_forever, hold):
    threading.Thread(target=target, daemon=True).start()
print("READY %d %d %d %s" % (ports["https"], ports["http"], stall.getsockname()[1], cert), flush=True)
while True:
    time.sleep(3600)
