#!/usr/bin/python3
"""Loopback fake of the BUFF site, the Steam Community and the Steam Web API for skinledger's tests.

Serves each site from a scenario's fixture files, records every request it receives and misbehaves
on demand. Listens on 127.0.0.1 only; see README.md for the scenario format.
"""
import argparse
import gzip
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

# Run isolated (python3 -I), the script's own directory is not on the path; and the source tree
# gets no compiled copy of the module.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
import history_site  # noqa: E402

LOOPBACK = "127.0.0.1"
# Realistic names, so that cookie domains behave as on the real sites; the client pins every one
# of them to 127.0.0.1.
SITE_HOSTS = {
    "buff": "buff.fake163.localhost",
    "community": "steamcommunity.localhost",
    "api": "api.steampowered.localhost",
}
H2_HOST = "h2.localhost"
BUFF_COOKIE_DOMAIN = ".fake163.localhost"
STEAM_STORE_DOMAIN = "steampowered.localhost"
PROXY_PROBE_URL = "https://probe.localhost"


class Recorder:
    """Appends one JSON line per request to requests.jsonl before the request is answered."""

    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, "a", encoding="utf-8")
        self.seq = 0

    def record(self, listener, site, handler):
        with self.lock:
            self.seq += 1
            entry = {
                "seq": self.seq,
                "listener": listener,
                "site": site,
                "method": handler.command,
                "target": handler.path,
                "headers": [[name, value] for name, value in handler.headers.raw_items()],
                "time": time.monotonic(),
                "peer": handler.client_address[1],
            }
            self.file.write(json.dumps(entry, ensure_ascii=False) + "\n")
            self.file.flush()


class Scenario:
    """The routes of scenario.json, taken over from its bases, and how often each has been asked
    for."""

    def __init__(self, directory):
        self.directories, self.routes = load_scenario(directory)
        self.lock = threading.Lock()
        self.hits = [0] * len(self.routes)

    def match(self, site, target):
        path = target.split("?", 1)[0]
        for exact in (True, False):
            for index, route in enumerate(self.routes):
                if route.get("site", "*") not in ("*", site):
                    continue
                if self.hits[index] >= route.get("max_hits", float("inf")):
                    continue
                wanted = route["path"]
                chained = route.get("redirect_hops", 0) > 0
                if exact and not chained and "?" in wanted and wanted == target:
                    return index, route
                if not exact and (chained or "?" not in wanted) and wanted == path:
                    return index, route
        return None, None

    def hit(self, index):
        with self.lock:
            self.hits[index] += 1
            return self.hits[index]

    def body(self, route, site, target):
        if "history" in route:
            return history_site.page(self.file(route["history"]), site, target)
        if "body_zeros" in route:
            return zeros(route["body_zeros"], route.get("gzip", False))
        if "body_file" in route:
            with open(self.file(route["body_file"]), "rb") as f:
                return f.read()
        return route.get("body", "").encode("utf-8")

    def file(self, name):
        """A body file: the scenario's own, else its base's, and so on; when none has it, the
        scenario's own path, so that opening it fails with the name."""
        for directory in self.directories:
            path = os.path.join(directory, name)
            if os.path.exists(path):
                return path
        return os.path.join(self.directories[0], name)


def route_key(route):
    return route.get("site", "*"), route["path"]


def load_scenario(directory, below=()):
    """The scenario's directories, its own first, then its base's, and so on, and its routes. A
    scenario that names a base takes over its routes and files: its own routes of a site and path
    that a base route has take that route's place (all of them, in their order, for the first
    such base route); the others go before the base's routes."""
    here = os.path.realpath(directory)
    if here in below:
        raise ValueError(f"{directory}: a scenario on top of itself")
    path = os.path.join(directory, "scenario.json")
    if not os.path.exists(path):
        return [directory], []
    with open(path, encoding="utf-8") as f:
        scenario = json.load(f)
    routes = scenario.get("routes", [])
    if "base" not in scenario:
        return [directory], routes
    base_directories, base_routes = load_scenario(os.path.join(directory, scenario["base"]),
                                                  below + (here,))
    own_keys = {route_key(route) for route in routes}
    base_keys = {route_key(route) for route in base_routes}
    merged = [route for route in routes if route_key(route) not in base_keys]
    replaced = set()
    for route in base_routes:
        key = route_key(route)
        if key not in own_keys:
            merged.append(route)
        elif key not in replaced:
            replaced.add(key)
            merged.extend(own for own in routes if route_key(own) == key)
    return [directory] + base_directories, merged


def zeros(count, gzipped):
    """count zero bytes, or their gzip coding made piece by piece: a bomb costs no more memory
    than its coded size."""
    if not gzipped:
        return bytes(count)
    coder = zlib.compressobj(6, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    piece = bytes(1 << 20)
    parts = []
    while count > 0:
        parts.append(coder.compress(piece[:min(count, len(piece))]))
        count -= len(piece)
    parts.append(coder.flush())
    return b"".join(parts)


class SiteHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "fake-sites"
    # The headers and the body go out in two writes: with Nagle's algorithm the body's last
    # segment would wait for the client's delayed acknowledgement, 40 ms on every answer.
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        pass

    def setup(self):
        super().setup()
        # The headers and the body go out in writes of their own: with Nagle's algorithm the last
        # piece of an answer would wait for the client's delayed acknowledgement, 40 ms a request.
        self.request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if isinstance(self.request, ssl.SSLSocket):
            self.request.do_handshake()

    def site(self):
        host = self.headers.get("Host", "").rsplit(":", 1)[0].lower()
        for site, name in SITE_HOSTS.items():
            if host == name:
                return site
        return host

    def do_GET(self):
        site = self.site()
        self.server.recorder.record("site", site, self)
        index, route = self.server.scenario.match(site, self.path)
        if route is None:
            self.answer(404, [("Content-Type", "text/plain")], b"no route for " + self.path.encode())
            return
        attempt = self.server.scenario.hit(index)
        if attempt <= route.get("fail_first", 0) or route.get("close_without_answer"):
            self.close_connection = True
            return
        time.sleep(route.get("delay_ms", 0) / 1000.0)
        headers = [tuple(h) for h in route.get("headers", [])]
        headers += [("Set-Cookie", c) for c in route.get("set_cookies", [])]
        location = self.redirect_target(route)
        if location is not None:
            status = route.get("status", 302)
            self.answer(status, headers + [("Location", location)], b"")
            return
        body = self.server.scenario.body(route, site, self.path)
        if route.get("gzip"):
            if "body_zeros" not in route:
                body = gzip.compress(body)
            headers.append(("Content-Encoding", "gzip"))
        self.answer(route.get("status", 200), headers, body, route.get("cut_body_at"),
                    route.get("no_length", False))

    def redirect_target(self, route):
        hops = route.get("redirect_hops", 0)
        if hops > 0:
            query = parse_qs(urlsplit(self.path).query)
            hop = int(query.get("hop", ["0"])[0])
            return None if hop >= hops else "%s?hop=%d" % (route["path"], hop + 1)
        return route.get("redirect_to")

    def answer(self, status, headers, body, cut_at=None, no_length=False):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if no_length:
            # The body ends where the connection does, so a cut looks like a whole answer.
            self.send_header("Connection", "close")
            self.close_connection = True
            if cut_at is not None:
                body = body[:cut_at]
            cut_at = len(body)
        else:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if cut_at is not None:
            self.wfile.write(body[:cut_at])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(body)


class ProxyHandler(BaseHTTPRequestHandler):
    """A plain-HTTP proxy that only ever connects to 127.0.0.1, whatever name it is given."""

    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_CONNECT(self):
        self.server.recorder.record("proxy", "", self)
        port = int(self.path.rsplit(":", 1)[1])
        upstream = socket.create_connection((LOOPBACK, port))
        self.send_response(200, "Connection established")
        self.end_headers()
        self.wfile.flush()
        self.close_connection = True
        relay(self.connection, upstream)

    def do_GET(self):
        self.server.recorder.record("proxy", "", self)
        url = urlsplit(self.path)
        upstream = socket.create_connection((LOOPBACK, url.port or 80))
        target = url.path + ("?" + url.query if url.query else "")
        lines = ["GET %s HTTP/1.1" % (target or "/")]
        for name, value in self.headers.raw_items():
            if not name.lower().startswith("proxy-") and name.lower() != "connection":
                lines.append("%s: %s" % (name, value))
        lines.append("Connection: close")
        upstream.sendall(("\r\n".join(lines) + "\r\n\r\n").encode("latin-1"))
        self.close_connection = True
        relay(self.connection, upstream)


def relay(client, upstream):
    def pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for s in (source, sink):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    other = threading.Thread(target=pump, args=(upstream, client), daemon=True)
    other.start()
    pump(client, upstream)
    other.join()
    upstream.close()


class Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # A client that gives up (a refused certificate, a closed connection) is no fault here.
        pass


def make_certificates(directory):
    """A throwaway CA and a server certificate for every fake host name."""
    def openssl(*args):
        subprocess.run(["openssl", *args], cwd=directory, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    names = list(SITE_HOSTS.values()) + [H2_HOST]
    with open(os.path.join(directory, "server.ext"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
        f.write("subjectAltName=" + ",".join("DNS:" + n for n in names) + ",IP:127.0.0.1\n")
    # RSA, not ECDSA: Wine's certificate chain engine misreads an ECDSA signature whose r or s
    # is shorter than 32 bytes (about one certificate in a hundred) and calls it invalid.
    key = ["-newkey", "rsa:2048", "-nodes"]
    openssl("req", "-x509", "-new", *key, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=skinledger throwaway test CA")
    openssl("req", "-new", *key, "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=fake sites")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return [os.path.join(directory, n) for n in ("ca.pem", "server.key", "server.pem")]


def start(server_class, handler, recorder, scenario=None, tls_context=None):
    server = server_class((LOOPBACK, 0), handler)
    server.recorder = recorder
    server.scenario = scenario
    if tls_context is not None:
        server.socket = tls_context.wrap_socket(server.socket, server_side=True,
                                                do_handshake_on_connect=False)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server.server_address[1]


def free_port():
    with socket.socket() as s:
        s.bind((LOOPBACK, 0))
        return s.getsockname()[1]


def start_h2(docs, key, cert, log_path):
    """nghttpd serving a directory over TLS with HTTP/2 only; its -v log shows what it received."""
    log = open(log_path, "wb")
    # nghttpd cannot report an ephemeral port, so a free one is picked first; another process may
    # take it in between, which shows as nghttpd ending, and then the next one is tried.
    for _ in range(5):
        port = free_port()
        process = subprocess.Popen(
            ["nghttpd", "-a", LOOPBACK, "-v", "-d", docs, str(port), key, cert],
            stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        if wait_listening(process, port):
            return process, port
        process.terminate()
        process.wait()
    raise RuntimeError("nghttpd did not start")


def wait_listening(process, port):
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline and process.poll() is None:
        try:
            socket.create_connection((LOOPBACK, port), timeout=1).close()
            return process.poll() is None
        except OSError:
            time.sleep(0.02)
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True, help="directory holding scenario.json")
    parser.add_argument("--state", required=True, help="directory for requests.jsonl and keys")
    parser.add_argument("--tls", action="store_true", help="serve the sites over HTTPS")
    parser.add_argument("--proxy", action="store_true", help="also run the loopback proxy")
    parser.add_argument("--h2", help="also serve this directory over HTTP/2 with TLS")
    args = parser.parse_args()

    recorder = Recorder(os.path.join(args.state, "requests.jsonl"))
    try:
        scenario = Scenario(args.scenario)
    except ValueError as fault:
        sys.exit(f"fake_sites.py: {fault}")
    ca = key = cert = None
    if args.tls or args.h2:
        ca, key, cert = make_certificates(args.state)
    context = None
    scheme = "http"
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        context.set_alpn_protocols(["http/1.1"])
        scheme = "https"

    port = start(Server, SiteHandler, recorder, scenario, context)
    out = {site: "%s://%s:%d" % (scheme, host, port) for site, host in SITE_HOSTS.items()}
    pins = ["%s:%d:%s" % (host, port, LOOPBACK) for host in SITE_HOSTS.values()]
    out["buff_cookie_domain"] = BUFF_COOKIE_DOMAIN
    out["steam_store_domain"] = STEAM_STORE_DOMAIN
    out["proxy_probe_url"] = PROXY_PROBE_URL
    if ca:
        out["ca"] = ca
    if args.proxy:
        out["proxy_port"] = str(start(Server, ProxyHandler, recorder))
    h2 = None
    if args.h2:
        h2, h2_port = start_h2(args.h2, key, cert, os.path.join(args.state, "h2.log"))
        out["h2"] = "https://%s:%d" % (H2_HOST, h2_port)
        pins.append("%s:%d:%s" % (H2_HOST, h2_port, LOOPBACK))
    out["resolve"] = ",".join(pins)
    try:
        for name, value in out.items():
            print(name, value)
        print("ready", flush=True)
        # The test that started us holds our standard input; its end (or the test's) stops us.
        sys.stdin.buffer.read()
    finally:
        if h2 is not None:
            h2.terminate()
            h2.wait()


if __name__ == "__main__":
    main()
