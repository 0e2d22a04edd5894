"""Request handling: the HTTP plumbing, the control API with its overrides, and the
service's routes."""

import base64
import copy
import datetime
import hashlib
import hmac
import html
import json
import os
import re
import socket
import ssl
import sys
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler

from .store import (ACCESS_TOKEN_LIFETIME, ACCOUNTS, BENCH_RE, CATEGORIES, CLIENT_ID, EDUCATION,
                    GREETINGS, LATEST_COUNT, MARKETING, PRACTICES, SLUG_RE, YOUTUBE,
                    YOUTUBE_REPEATS, now_stamp, premade_playlists)

SAS_LIFETIME = 2 * 3600
IDLE_TIMEOUT = 120
MAX_BODY = 16 * 1024 * 1024
MAX_LOGGED_BODY = 1024 * 1024
CHUNK = 256 * 1024


def canonical_header(name):
    return "-".join(part[:1].upper() + part[1:].lower() for part in name.split("-"))


# --------------------------------------------------------------------------------------
# HTTP
# --------------------------------------------------------------------------------------

class HttpError(Exception):
    def __init__(self, status, body, content_type="application/json"):
        super().__init__(status)
        self.status = status
        self.body = body
        self.content_type = content_type


def json_error(status, message, **extra):
    return HttpError(status, dict({"message": message}, **extra))


YOUTUBE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>LOADING</title>
<style>
html, body { margin: 0; width: 100%; height: 100%; background: #000; overflow: hidden; }
video { display: block; width: 100%; height: 100%; object-fit: contain; background: #000; }
</style></head>
<body><video id="player" playsinline preload="auto"__CONTROLS__></video>
<script>
(function () {
  var cfg = __CONFIG__;
  var video = document.getElementById("player");
  function report(text) { document.title = String(text); }
  // What each dialog answered goes to the request log as GET /youtube-note?<what>=<answer>.
  function note(what, answer) {
    fetch("/youtube-note?" + encodeURIComponent(what) + "=" + encodeURIComponent(String(answer)))
      .catch(function () {});
  }
  function settle(what, promise) {
    promise.then(function (v) { note(what, "resolved " + (typeof v === "string" ? v : "")); },
                 function (e) { note(what, "refused " + (e && e.name ? e.name : e)); });
  }
  (cfg.dialogs || []).forEach(function (d) {
    try {
      if (d === "alert") { alert("An alert from the player page"); note(d, "returned"); }
      else if (d === "confirm") note(d, confirm("A question from the player page"));
      else if (d === "prompt") note(d, prompt("A prompt from the player page", "default"));
      else if (d === "frame") {
        var frame = document.createElement("iframe");
        frame.style.display = "none";
        frame.srcdoc = "<script>alert('An alert from an inner frame');" +
          "parent.postMessage('frame-alert-returned', '*');<\/script>";
        window.addEventListener("message", function (e) { note(d, e.data); });
        document.body.appendChild(frame);
      }
      else if (d === "camera") settle(d, navigator.mediaDevices.getUserMedia({video: true}));
      else if (d === "notifications") settle(d, Notification.requestPermission());
      else if (d === "beforeunload") {
        window.addEventListener("beforeunload", function (e) {
          note(d, "asked"); e.preventDefault(); e.returnValue = "Stay?"; return "Stay?";
        });
      }
      else if (d === "click") {
        // What only a user's click allows: a file picker, full screen, leaving the page.
        document.addEventListener("click", function () {
          note("click", "received");
          var input = document.createElement("input");
          input.type = "file";
          input.addEventListener("change", function () { note("file", input.files.length); });
          document.body.appendChild(input);
          input.click();
          note("file", "asked");
          settle("fullscreen", document.documentElement.requestFullscreen());
          setTimeout(function () { location.href = "/youtube/elsewhere/0"; }, 200);
        });
      }
    } catch (e) { note(d, "threw " + e.name); }
  });
  if (!cfg.src) { report("ERROR"); return; }
  var lastVolume = cfg.volume;
  video.volume = cfg.volume / 100;
  video.addEventListener("playing", function () { report("PLAYING"); });
  video.addEventListener("pause", function () { if (!video.ended) report("PAUSED"); });
  video.addEventListener("ended", function () { report("ENDED"); });
  video.addEventListener("error", function () { report("ERROR"); });
  if (cfg.controls) {
    // The viewer's volume goes back to the program as a bare number.
    video.addEventListener("volumechange", function () {
      var now = video.muted ? 0 : Math.round(video.volume * 100);
      if (now !== lastVolume) { lastVolume = now; report(now); }
    });
  }
  video.src = cfg.src;
  var started = video.play();
  if (started && started.catch) {
    started.catch(function () {
      // Autoplay with sound refused: play muted rather than not at all.
      lastVolume = 0;
      video.muted = true;
      video.play().catch(function () { report("ERROR"); });
    });
  }
})();
</script></body></html>
"""

# What the player page can be told to raise before it plays (POST /_control/youtube-dialogs).
YOUTUBE_DIALOGS = ("alert", "confirm", "prompt", "frame", "camera", "notifications",
                   "beforeunload", "click")

RESET_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Reset Password - Brenlow</title>
<style>body { font-family: sans-serif; background: #f4f6f8; margin: 0; }
main { max-width: 420px; margin: 80px auto; background: #fff; padding: 32px; border-radius: 6px; }
input { width: 100%; padding: 8px; margin: 8px 0 16px; box-sizing: border-box; }
button { padding: 8px 16px; }</style></head>
<body><main><h1>Reset Password</h1>__BODY__</main></body></html>
"""


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "BrenlowDemo/1.0"
    timeout = IDLE_TIMEOUT

    # Set up by the server.
    app = None
    # Bytes per second for streamed files; set per request by an override.
    rate_bps = 0
    stall = None
    cut_after = None
    trickle_ms = 0

    def setup(self):
        # The TLS handshake runs here, in the connection's own thread, so a slow client
        # cannot hold up accepting others.
        self.request.settimeout(IDLE_TIMEOUT)
        self.request.do_handshake()
        super().setup()

    def log_message(self, fmt, *args):
        if self.app.verbose:
            sys.stderr.write("%s %s\n" % (self.log_date_time_string(), fmt % args))

    def do_GET(self):
        self.handle_any()

    do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = do_GET

    # Request plumbing -------------------------------------------------------------------

    def read_body(self):
        """Reads (or at least drains) the request body, so keep-alive survives rejects."""
        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            parts, total = [], 0
            while True:
                line = self.rfile.readline(1024)
                size = int(line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                        pass
                    break
                data = self.rfile.read(size)
                self.rfile.readline(16)
                total += size
                if total <= MAX_BODY:
                    parts.append(data)
            return b"".join(parts), total > MAX_BODY
        length = int(self.headers.get("Content-Length") or 0)
        if length <= MAX_BODY:
            return self.rfile.read(length), False
        remaining = length
        while remaining > 0:
            data = self.rfile.read(min(CHUNK, remaining))
            if not data:
                break
            remaining -= len(data)
        return b"", True

    def send_bytes(self, status, body, content_type, headers=None):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in (headers or {}).items():
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value, headers=None):
        body = json.dumps(value, separators=(",", ":")).encode("utf-8")
        self.send_bytes(status, body, "application/json", headers)

    def send_html(self, status, text):
        self.send_bytes(status, text.encode("utf-8"), "text/html; charset=utf-8")

    def send_file(self, path, content_type):
        size = os.path.getsize(path)
        start, end, status = 0, size - 1, 200
        wanted = self.headers.get("Range")
        if wanted:
            match = re.fullmatch(r"bytes=(\d*)-(\d*)", wanted.strip())
            if match and (match.group(1) or match.group(2)):
                if match.group(1):
                    start = int(match.group(1))
                    if match.group(2):
                        end = min(int(match.group(2)), size - 1)
                else:
                    start = max(0, size - int(match.group(2)))
                if start > end or start >= size:
                    self.send_bytes(416, b"", "text/plain",
                                    {"Content-Range": f"bytes */{size}"})
                    return
                status = 206
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(end - start + 1))
        self.send_header("Accept-Ranges", "bytes")
        if status == 206:
            self.send_header("Content-Range", f"bytes {start}-{end}/{size}")
        self.end_headers()
        if self.command == "HEAD":
            return
        if self.trickle_ms:
            self.trickle_file(path, start, end)
            return
        rate = self.rate_bps
        chunk = max(1024, min(CHUNK, rate // 10)) if rate else CHUNK
        began, sent = time.monotonic(), 0
        with open(path, "rb") as f:
            f.seek(start)
            remaining = end - start + 1
            if self.cut_after is not None:
                # The body breaks off: that much of it, then the connection closes.
                remaining = min(remaining, self.cut_after)
                self.close_connection = True
            while remaining > 0:
                data = f.read(min(chunk, remaining))
                if not data:
                    break
                if self.stall and sent < self.stall[0] <= sent + len(data):
                    # Part of the body, then silence: the client is left waiting.
                    cut = self.stall[0] - sent
                    self.wfile.write(data[:cut])
                    self.wfile.flush()
                    time.sleep(self.stall[1] / 1000.0)
                    data = data[cut:]
                    sent += cut
                    remaining -= cut
                    began = time.monotonic() - (sent / rate if rate else 0)
                self.wfile.write(data)
                remaining -= len(data)
                sent += len(data)
                if rate:
                    ahead = sent / rate - (time.monotonic() - began)
                    if ahead > 0:
                        time.sleep(ahead)
        if self.close_connection:
            self.end_connection()

    def trickle_file(self, path, start, end):
        """One byte of the file at a time, `trickle_ms` apart: never silent for long, never
        done."""
        with open(path, "rb") as f:
            f.seek(start)
            for _ in range(end - start + 1):
                self.wfile.write(f.read(1))
                self.wfile.flush()
                time.sleep(self.trickle_ms / 1000.0)

    def end_connection(self):
        self.close_connection = True
        try:
            self.wfile.flush()
            self.request.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def send_override(self, rule):
        """An override's answer: its body, or `body_bytes` of filler sent in chunks; without
        a Content-Length (`no_length`) the body ends when the connection closes; `chunked`
        sends it in chunked transfer coding; `announce_length` announces that many bytes, sends
        the body and closes the connection. `gzip` sends the body compressed (filler compresses
        about a thousand to one); `cut_after_bytes` announces the whole body, sends only that
        many bytes of it and closes the connection."""
        size = rule["body_bytes"]
        body = rule["body"].encode("utf-8") if not size else b""
        if rule["gzip"]:
            packer = zlib.compressobj(9, zlib.DEFLATED, 31)
            parts, left = [], size
            block = b"x" * CHUNK
            while left > 0:
                parts.append(packer.compress(block[:min(left, CHUNK)]))
                left -= CHUNK
            parts.append(packer.compress(body))
            body, size = b"".join(parts) + packer.flush(), 0
        cut = rule["cut_after_bytes"]
        self.send_response(rule["status"])
        self.send_header("Content-Type", rule["content_type"])
        if rule["gzip"]:
            self.send_header("Content-Encoding", "gzip")
        if rule["chunked"]:
            self.send_header("Transfer-Encoding", "chunked")
        elif rule["no_length"]:
            self.send_header("Connection", "close")
            self.close_connection = True
        elif rule["announce_length"]:
            self.send_header("Content-Length", str(rule["announce_length"]))
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size or len(body)))
        if cut is not None:
            self.send_header("Connection", "close")
            self.close_connection = True
        for name, value in rule["headers"].items():
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        write = self.write_chunk if rule["chunked"] else self.wfile.write
        if not size:
            if body:
                write(body if cut is None else body[:cut])
        else:
            if cut is not None:
                size = min(size, cut)
            block = b"x" * CHUNK
            while size > 0:
                write(block[:min(size, CHUNK)])
                size -= CHUNK
        if rule["chunked"] and cut is None:
            self.wfile.write(b"0\r\n\r\n")
        if self.close_connection:
            self.end_connection()

    def write_chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))

    def handle_any(self):
        try:
            self._handle_any()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, socket.timeout):
            self.close_connection = True

    def _handle_any(self):
        method = self.command
        split = urllib.parse.urlsplit(self.path)
        path, query = split.path, split.query
        body, too_large = self.read_body()
        if too_large:
            self.close_connection = True
            self.send_json(413, {"message": "Request body too large."})
            return
        if path.startswith("/_control/"):
            self.app.control(self, method, path, body)
            return

        headers = {}
        for name, value in self.headers.items():
            key = canonical_header(name)
            headers[key] = headers[key] + ", " + value if key in headers else value
        self.app.state.append_log({
            "port": self.server.server_address[1],
            "method": method,
            "path": path,
            "query": query,
            "headers": headers,
            "body": body[:MAX_LOGGED_BODY].decode("utf-8", "replace"),
        })

        self.rate_bps = 0
        self.stall = None
        self.cut_after = None
        self.trickle_ms = 0
        rule = self.app.state.take_override(method, path)
        if rule is not None:
            self.rate_bps = rule["rate_bps"]
            self.cut_after = rule["cut_after_bytes"]
            self.trickle_ms = rule["trickle_ms"]
            if rule["stall_after_bytes"]:
                self.stall = (rule["stall_after_bytes"], rule["stall_ms"])
            if rule["delay_ms"] > 0:
                time.sleep(rule["delay_ms"] / 1000.0)
            if rule["drop"]:
                self.close_connection = True
                try:
                    self.request.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                return
            if rule["status"] is not None:
                self.send_override(rule)
                return
        try:
            self.app.route(self, method, path, query, body)
        except HttpError as e:
            if isinstance(e.body, (dict, list)):
                self.send_json(e.status, e.body)
            else:
                data = e.body.encode("utf-8") if isinstance(e.body, str) else e.body
                self.send_bytes(e.status, data, e.content_type)


# --------------------------------------------------------------------------------------
# The application's routes
# --------------------------------------------------------------------------------------

class Routes:
    """The control API and the service's routes; App supplies state, clips and keys."""

    # Control --------------------------------------------------------------------------

    def control(self, h, method, path, body):
        given = h.headers.get("X-Control-Token", "")
        if not hmac.compare_digest(given.encode(), self.control_token.encode()):
            h.send_json(403, {"message": "Missing or wrong X-Control-Token."})
            return
        try:
            payload = json.loads(body.decode("utf-8")) if body.strip() else {}
        except ValueError:
            h.send_json(400, {"message": "Body is not JSON."})
            return
        state = self.state
        if path == "/_control/override" and method == "POST":
            rule, error = self.parse_override(payload)
            if error:
                h.send_json(400, {"message": error})
                return
            h.send_json(200, {"ok": True, "count": state.add_override(rule)})
        elif path == "/_control/override" and method == "DELETE":
            with state.lock:
                state.overrides = []
            h.send_json(200, {"ok": True})
        elif path == "/_control/reset" and method == "POST":
            state.reset()
            self.youtube_dialogs = []
            h.send_json(200, {"ok": True})
        elif path == "/_control/youtube-dialogs" and method == "POST":
            dialogs = payload.get("dialogs") if isinstance(payload, dict) else None
            if not isinstance(dialogs, list) or not all(d in YOUTUBE_DIALOGS for d in dialogs):
                h.send_json(400, {"message": "dialogs must be a list of: "
                                  + ", ".join(YOUTUBE_DIALOGS)})
                return
            self.youtube_dialogs = list(dialogs)
            h.send_json(200, {"ok": True})
        elif path == "/_control/log" and method == "GET":
            h.send_json(200, state.log_copy())
        elif path == "/_control/log" and method == "DELETE":
            state.clear_log()
            h.send_json(200, {"ok": True})
        elif path == "/_control/tokens" and method == "POST":
            action = payload.get("action") if isinstance(payload, dict) else None
            if action == "expire_access":
                state.expire_access()
            elif action == "revoke_all":
                state.revoke_all()
            else:
                h.send_json(400, {"message": "action must be expire_access or revoke_all"})
                return
            h.send_json(200, {"ok": True})
        else:
            h.send_json(404, {"message": "Unknown control route."})

    @staticmethod
    def parse_override(p):
        if not isinstance(p, dict):
            return None, "override must be a JSON object"
        path = p.get("path")
        if not isinstance(path, str) or not path.startswith("/"):
            return None, "path must be a text starting with /"
        method = p.get("method", "*")
        status = p.get("status")
        times = p.get("times")
        delay = p.get("delay_ms", 0)
        if not isinstance(method, str):
            return None, "method must be a text"
        if status is not None and (not isinstance(status, int) or not 100 <= status <= 599):
            return None, "status must be an HTTP status"
        if times is not None and (not isinstance(times, int) or times < 0):
            return None, "times must be a whole number"
        if times == -1:
            times = None
        if not isinstance(delay, (int, float)) or delay < 0:
            return None, "delay_ms must be a number"
        rate = p.get("rate_bps", 0)
        if not isinstance(rate, int) or rate < 0:
            return None, "rate_bps must be a whole number"
        stall_after = p.get("stall_after_bytes", 0)
        stall_ms = p.get("stall_ms", 0)
        if not isinstance(stall_after, int) or stall_after < 0:
            return None, "stall_after_bytes must be a whole number"
        if not isinstance(stall_ms, (int, float)) or stall_ms < 0:
            return None, "stall_ms must be a number"
        body = p.get("body", "")
        if not isinstance(body, str):
            body = json.dumps(body)
        headers = p.get("headers", {})
        if not isinstance(headers, dict) or not all(
                isinstance(k, str) and isinstance(v, str) and "\n" not in k + v and "\r" not in k + v
                for k, v in headers.items()):
            return None, "headers must be an object of texts"
        body_bytes = p.get("body_bytes", 0)
        if not isinstance(body_bytes, int) or body_bytes < 0:
            return None, "body_bytes must be a whole number"
        cut_after = p.get("cut_after_bytes")
        if cut_after is not None and (not isinstance(cut_after, int) or cut_after < 0):
            return None, "cut_after_bytes must be a whole number"
        trickle_ms = p.get("trickle_ms", 0)
        if not isinstance(trickle_ms, (int, float)) or trickle_ms < 0:
            return None, "trickle_ms must be a number"
        announce = p.get("announce_length", 0)
        if not isinstance(announce, int) or announce < 0:
            return None, "announce_length must be a whole number"
        return {
            "method": method.upper(),
            "path": path,
            "status": status,
            "body": body,
            "content_type": str(p.get("content_type") or "application/json"),
            "delay_ms": delay,
            "drop": bool(p.get("drop", False)),
            "times": times,
            "rate_bps": rate,
            "stall_after_bytes": stall_after,
            "stall_ms": stall_ms,
            "headers": headers,
            "body_bytes": body_bytes,
            "no_length": bool(p.get("no_length", False)),
            "chunked": bool(p.get("chunked", False)),
            "announce_length": announce,
            "cut_after_bytes": cut_after,
            "trickle_ms": trickle_ms,
            "gzip": bool(p.get("gzip", False)),
        }, None

    # Routing --------------------------------------------------------------------------

    ROUTES = [
        ("POST", r"/oauth/token", "oauth_token"),
        ("GET", r"/api/user-zunotv", "user_zunotv"),
        ("GET", r"/api/ztvversion", "ztvversion"),
        ("GET", r"/api/list-edu", "list_edu"),
        ("GET", r"/api/list-greeting", "list_greeting"),
        ("GET", r"/api/list-marketing", "list_categories"),
        ("GET", r"/api/list-marketing/([^/]+)", "list_marketing"),
        ("GET", r"/api/list-playlist", "list_premade"),
        ("GET", r"/api/list-playlist/([^/]+)", "premade"),
        ("GET", r"/api/user-playlist/practices/([^/]+)", "practices"),
        ("GET", r"/api/user-playlist/practice/([^/]+)", "practice_playlists"),
        ("POST", r"/api/user-playlist", "create_playlist"),
        ("PUT", r"/api/user-playlist/([^/]+)", "change_playlist"),
        ("DELETE", r"/api/user-playlist/([^/]+)", "delete_playlist"),
        ("GET", r"/api/sas-token", "sas_token"),
        ("GET", r"/zunotv/(education|marketing)/(2160p|1080p)/([^/]+)", "asset"),
        ("HEAD", r"/zunotv/(education|marketing)/(2160p|1080p)/([^/]+)", "asset"),
        ("GET", r"/youtube/([^/]+)/([^/]+)", "youtube_page"),
        ("GET", r"/youtube-media/([^/]+)\.mp4", "youtube_media"),
        ("HEAD", r"/youtube-media/([^/]+)\.mp4", "youtube_media"),
        ("GET", r"/youtube-note", "youtube_note"),
        ("GET", r"/oembed", "oembed"),
        ("GET", r"/password/reset", "reset_page"),
        ("POST", r"/password/email", "reset_sent"),
        ("GET", r"/downloads/reelmont", "download_page"),
        ("GET", r"/", "index_page"),
    ]
    COMPILED = [(m, re.compile(p), name) for m, p, name in ROUTES]

    def route(self, h, method, path, query, body):
        allowed = set()
        for route_method, pattern, name in self.COMPILED:
            match = pattern.fullmatch(path)
            if not match:
                continue
            if route_method != method:
                allowed.add(route_method)
                continue
            getattr(self, "r_" + name)(h, *match.groups(), query=query, body=body)
            return
        if allowed:
            h.send_json(405, {"message": "Method not allowed."},
                        {"Allow": ", ".join(sorted(allowed))})
            return
        raise json_error(404, "Not Found")

    def bearer_user(self, h):
        auth = h.headers.get("Authorization", "")
        if auth.startswith("Bearer "):
            user_id = self.state.user_for_access(auth[len("Bearer "):].strip())
            if user_id is not None:
                return next(a for a in ACCOUNTS if a["id"] == user_id)
        raise json_error(401, "Unauthenticated.")

    @staticmethod
    def parse_json_body(body):
        try:
            value = json.loads(body.decode("utf-8"))
        except ValueError:
            raise json_error(400, "The request body is not valid JSON.")
        if not isinstance(value, dict):
            raise json_error(422, "The given data was invalid.")
        return value

    # Account --------------------------------------------------------------------------

    def r_oauth_token(self, h, query, body):
        content_type = h.headers.get("Content-Type", "")
        if content_type.startswith("application/json"):
            try:
                form = json.loads(body.decode("utf-8"))
                form = {k: str(v) for k, v in form.items()} if isinstance(form, dict) else {}
            except ValueError:
                form = {}
        else:
            form = {k: v[0] for k, v in urllib.parse.parse_qs(
                body.decode("utf-8", "replace"), keep_blank_values=True).items()}
        grant = form.get("grant_type", "")
        if grant not in ("password", "refresh_token"):
            raise HttpError(400, {
                "error": "unsupported_grant_type",
                "error_description": "The authorization grant type is not supported by the "
                                     "authorization server.",
                "message": "The authorization grant type is not supported by the "
                           "authorization server."})
        secret_ok = hmac.compare_digest(form.get("client_secret", "").encode(),
                                        self.client_secret.encode())
        if form.get("client_id") != CLIENT_ID or not secret_ok:
            raise HttpError(401, {"error": "invalid_client",
                                  "error_description": "Client authentication failed",
                                  "message": "Client authentication failed"})
        if grant == "password":
            email = form.get("username", "")
            password = form.get("password", "")
            account = next((a for a in ACCOUNTS if a["email"].lower() == email.lower()
                            and hmac.compare_digest(a["password"].encode(), password.encode())),
                           None)
            if account is None:
                raise HttpError(400, {
                    "error": "invalid_grant",
                    "error_description": "The user credentials were incorrect.",
                    "message": "The user credentials were incorrect."})
            user_id = account["id"]
        else:
            user_id = self.state.use_refresh(form.get("refresh_token", ""))
            if user_id is None:
                raise HttpError(401, {
                    "error": "invalid_request",
                    "error_description": "The refresh token is invalid.",
                    "hint": "Token has been revoked",
                    "message": "The refresh token is invalid."})
        access, refresh = self.state.issue_tokens(user_id)
        h.send_json(200, {"token_type": "Bearer", "expires_in": ACCESS_TOKEN_LIFETIME,
                          "access_token": access, "refresh_token": refresh})

    def r_user_zunotv(self, h, query, body):
        account = self.bearer_user(h)
        h.send_json(200, {
            "id": account["id"],
            "name": account["name"],
            "email": account["email"],
            "zunotv": account["zunotv"],
            "email_verified_at": "2024-03-02T10:00:00.000000Z",
            "created_at": "2024-03-02T09:55:12.000000Z",
            "updated_at": "2026-11-30T16:42:05.000000Z",
        })

    def r_ztvversion(self, h, query, body):
        h.send_json(200, {"major": 2, "minor": 2, "bug": 0, "build": 300,
                          "url": f"https://{self.host}/downloads/reelmont"})

    # Content lists --------------------------------------------------------------------

    def r_list_edu(self, h, query, body):
        self.bearer_user(h)
        h.send_json(200, [{"id": i, "name": n, "slug": s, "captioned_slug": s + "-en"}
                          for i, n, s in EDUCATION])

    def r_list_greeting(self, h, query, body):
        self.bearer_user(h)
        h.send_json(200, [{"id": i, "name": n, "slug": s} for i, n, s in GREETINGS])

    def r_list_categories(self, h, query, body):
        self.bearer_user(h)
        h.send_json(200, [{"id": i, "name": n} for i, n in CATEGORIES])

    @staticmethod
    def marketing_json(index, m):
        name, slug, category, qr_type, left, top, width, fore, back, created = m
        return {"id": 300 + index, "name": name, "slug": slug, "category_id": category,
                "qr_type": qr_type, "qr_left": left, "qr_top": top, "qr_width": width,
                "qr_forecolor": fore, "qr_backcolor": back, "created_at": created}

    def r_list_marketing(self, h, which, query, body):
        self.bearer_user(h)
        videos = [self.marketing_json(i, m) for i, m in enumerate(MARKETING)]
        if which == "latest":
            videos.sort(key=lambda v: v["created_at"], reverse=True)
            h.send_json(200, videos[:LATEST_COUNT])
            return
        if not which.isdigit() or int(which) not in {i for i, _ in CATEGORIES}:
            raise json_error(404, "Category not found.")
        h.send_json(200, [v for v in videos if v["category_id"] == int(which)])

    def r_list_premade(self, h, query, body):
        self.bearer_user(h)
        h.send_json(200, [{"id": p["id"], "name": p["name"]} for p in premade_playlists()])

    def r_premade(self, h, which, query, body):
        self.bearer_user(h)
        for p in premade_playlists():
            if str(p["id"]) == which:
                h.send_json(200, [p])
                return
        raise json_error(404, "Playlist not found.")

    # Cloud playlists ------------------------------------------------------------------

    @staticmethod
    def practice_ids(account):
        return {p["practice_id"] for p in PRACTICES.get(account["id"], [])}

    def r_practices(self, h, user_id, query, body):
        account = self.bearer_user(h)
        if user_id != str(account["id"]):
            raise json_error(403, "This action is unauthorized.")
        h.send_json(200, PRACTICES.get(account["id"], []))

    def r_practice_playlists(self, h, practice, query, body):
        account = self.bearer_user(h)
        if not practice.isdigit() or int(practice) not in self.practice_ids(account):
            raise json_error(403, "This action is unauthorized.")
        with self.state.lock:
            found = [copy.deepcopy(p) for p in self.state.cloud["playlists"]
                     if p["practice"] == int(practice)]
        h.send_json(200, found)

    def owned_playlist(self, account, playlist_id):
        """The stored record (caller holds the state lock)."""
        for p in self.state.cloud["playlists"]:
            if str(p["id"]) == playlist_id:
                if p["practice"] not in self.practice_ids(account):
                    raise json_error(403, "This action is unauthorized.")
                return p
        raise json_error(404, "Playlist not found.")

    def r_create_playlist(self, h, query, body):
        account = self.bearer_user(h)
        data = self.parse_json_body(body)
        errors = {}
        name, content = data.get("name"), data.get("content")
        practice, created_by = data.get("practice"), data.get("created_by")
        if not isinstance(name, str) or not name or len(name) > 255:
            errors["name"] = ["The name field is required."]
        if not isinstance(content, str):
            errors["content"] = ["The content must be a string."]
        if isinstance(practice, str) and practice.isdigit():
            practice = int(practice)
        if not isinstance(practice, int) or isinstance(practice, bool):
            errors["practice"] = ["The practice field is required."]
        if not isinstance(created_by, int) or isinstance(created_by, bool):
            errors["created_by"] = ["The created by must be an integer."]
        if errors:
            raise json_error(422, "The given data was invalid.", errors=errors)
        if practice not in self.practice_ids(account) or created_by != account["id"]:
            raise json_error(403, "This action is unauthorized.")
        stamp = now_stamp()
        with self.state.lock:
            record = {"id": self.state.cloud["next_id"], "name": name, "content": content,
                      "practice": practice, "created_by": created_by,
                      "created_at": stamp, "updated_at": stamp}
            self.state.cloud["next_id"] += 1
            self.state.cloud["playlists"].append(record)
            self.state.save_cloud()
            h.send_json(201, record)

    def r_change_playlist(self, h, playlist_id, query, body):
        account = self.bearer_user(h)
        data = self.parse_json_body(body)
        with self.state.lock:
            record = self.owned_playlist(account, playlist_id)
            if "content" not in data and "name" not in data:
                raise json_error(422, "The given data was invalid.",
                                 errors={"content": ["Nothing to change."]})
            if "content" in data and not isinstance(data["content"], str):
                raise json_error(422, "The given data was invalid.",
                                 errors={"content": ["The content must be a string."]})
            if "name" in data and (not isinstance(data["name"], str) or not data["name"]
                                   or len(data["name"]) > 255):
                raise json_error(422, "The given data was invalid.",
                                 errors={"name": ["The name field is required."]})
            if "id" in data and str(data["id"]) != playlist_id:
                raise json_error(422, "The given data was invalid.",
                                 errors={"id": ["The id does not match the playlist."]})
            if "content" in data:
                record["content"] = data["content"]
            if "name" in data:
                record["name"] = data["name"]
            record["updated_at"] = now_stamp()
            self.state.save_cloud()
            h.send_json(200, copy.deepcopy(record))

    def r_delete_playlist(self, h, playlist_id, query, body):
        account = self.bearer_user(h)
        with self.state.lock:
            record = self.owned_playlist(account, playlist_id)
            self.state.cloud["playlists"].remove(record)
            self.state.save_cloud()
        h.send_json(200, {"message": "Playlist deleted."})

    # Shared-access token and assets ---------------------------------------------------

    def sas_signature(self, sp, st, se, sv, spr):
        text = "\n".join([sp, st, se, sv, spr]).encode("utf-8")
        return base64.b64encode(hmac.new(self.sas_key, text, hashlib.sha256).digest()).decode()

    def r_sas_token(self, h, query, body):
        self.bearer_user(h)
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        fmt = "%Y-%m-%dT%H:%M:%SZ"
        st = (now - datetime.timedelta(minutes=5)).strftime(fmt)
        se = (now + datetime.timedelta(seconds=SAS_LIFETIME)).strftime(fmt)
        sv, sp, spr = "2021-08-06", "r", "https"
        sig = self.sas_signature(sp, st, se, sv, spr)
        token = "?" + urllib.parse.urlencode(
            [("sv", sv), ("ss", "b"), ("srt", "o"), ("sp", sp), ("st", st), ("se", se),
             ("spr", spr), ("sig", sig)], quote_via=urllib.parse.quote)
        h.send_bytes(200, token.encode("utf-8"), "text/plain; charset=utf-8")

    @staticmethod
    def azure_error(status, code, message):
        text = ('<?xml version="1.0" encoding="utf-8"?><Error><Code>%s</Code><Message>%s'
                '</Message></Error>' % (code, html.escape(message)))
        return HttpError(status, text, "application/xml")

    def check_sas(self, query):
        q = {k: v[0] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()}
        needed = ("sv", "sp", "st", "se", "spr", "sig")
        if any(k not in q for k in needed):
            raise self.azure_error(403, "AuthenticationFailed",
                                   "Server failed to authenticate the request. "
                                   "The shared-access signature is missing.")
        expected = self.sas_signature(q["sp"], q["st"], q["se"], q["sv"], q["spr"])
        if not hmac.compare_digest(expected.encode(), q["sig"].encode()) or "r" not in q["sp"]:
            raise self.azure_error(403, "AuthenticationFailed",
                                   "Signature did not match.")
        try:
            expiry = datetime.datetime.strptime(q["se"], "%Y-%m-%dT%H:%M:%SZ").replace(
                tzinfo=datetime.timezone.utc)
        except ValueError:
            raise self.azure_error(403, "AuthenticationFailed", "Bad expiry time.")
        if expiry < datetime.datetime.now(datetime.timezone.utc):
            raise self.azure_error(403, "AuthenticationFailed",
                                   "Signed expiry time must be after the current time.")

    def known_asset(self, folder, slug):
        if folder == "education":
            slugs = {s for _, _, s in EDUCATION}
            return slug in slugs or (slug.endswith("-en") and slug[:-3] in slugs)
        return slug in {s for _, _, s in GREETINGS} or slug in {m[1] for m in MARKETING}

    def r_asset(self, h, folder, tier, file_name, query, body):
        self.check_sas(query)
        slug = file_name[:-4] if file_name.endswith(".mp4") else None
        bench = BENCH_RE.match(slug or "")
        if bench and 1 <= int(bench.group(1)) <= 2048:
            h.send_file(self.clips.bench_file(int(bench.group(1))), "application/octet-stream")
            return
        if not slug or not SLUG_RE.match(slug) or not self.known_asset(folder, slug):
            raise self.azure_error(404, "BlobNotFound", "The specified blob does not exist.")
        h.send_file(self.clip_or_500(tier, slug), "video/mp4")

    def clip_or_500(self, tier, key, repeats=1):
        try:
            return self.clips.clip(tier, key, repeats)
        except (OSError, RuntimeError) as e:
            sys.stderr.write(f"clip {key} ({tier}) could not be made: {e}\n")
            raise json_error(500, "The sample clip could not be made.")

    # YouTube ----------------------------------------------------------------------------

    def r_youtube_page(self, h, video_id, volume, query, body):
        if not volume.isdigit():
            raise HttpError(404, "<h1>Not Found</h1>", "text/html; charset=utf-8")
        controls = urllib.parse.parse_qs(query).get("controls", ["0"])[0] == "1"
        known = video_id in YOUTUBE
        config = {
            "src": f"/youtube-media/{video_id}.mp4" if known else "",
            "volume": min(100, int(volume)),
            "controls": controls,
            "dialogs": list(getattr(self, "youtube_dialogs", [])),
        }
        page = (YOUTUBE_PAGE.replace("__CONTROLS__", " controls" if controls else "")
                .replace("__CONFIG__", json.dumps(config).replace("</", "<\\/")))
        h.send_html(200, page)

    def r_youtube_note(self, h, query, body):
        h.send_bytes(200, b"", "text/plain")

    def r_youtube_media(self, h, video_id, query, body):
        if video_id not in YOUTUBE:
            raise HttpError(404, "Not Found", "text/plain")
        h.send_file(self.clip_or_500("1080p", "yt-" + video_id, YOUTUBE_REPEATS.get(video_id, 1)),
                    "video/mp4")

    def r_oembed(self, h, query, body):
        q = {k: v[0] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()}
        if q.get("format", "json") != "json":
            raise HttpError(501, "Not Implemented", "text/html; charset=utf-8")
        url = q.get("url", "")
        match = (re.search(r"youtube\.com/watch\?(?:.*&)?v=([^&#]*)", url)
                 or re.search(r"youtu\.be/([^?&#/]*)", url))
        if not match:
            raise HttpError(400, "Bad Request", "text/html; charset=utf-8")
        video_id = match.group(1)
        if video_id not in YOUTUBE:
            raise HttpError(404, "Not Found", "text/html; charset=utf-8")
        title, author = YOUTUBE[video_id]
        h.send_json(200, {
            "title": title,
            "author_name": author,
            "author_url": "https://www.youtube.com/@" + author.replace(" ", ""),
            "type": "video",
            "height": 113,
            "width": 200,
            "version": "1.0",
            "provider_name": "YouTube",
            "provider_url": "https://www.youtube.com/",
            "thumbnail_height": 360,
            "thumbnail_width": 480,
            "thumbnail_url": f"https://i.ytimg.com/vi/{video_id}/hqdefault.jpg",
            "html": (f'<iframe width="200" height="113" src="https://www.youtube.com/embed/'
                     f'{video_id}?feature=oembed" frameborder="0" allowfullscreen '
                     f'title="{html.escape(title)}"></iframe>'),
        })

    # Pages ------------------------------------------------------------------------------

    def r_reset_page(self, h, query, body):
        h.send_html(200, RESET_PAGE.replace("__BODY__", (
            "<p>Enter the e-mail address of your Brenlow account and we will send you a link "
            "to choose a new password.</p>"
            '<form method="post" action="/password/email">'
            '<label for="email">E-Mail Address</label>'
            '<input id="email" type="email" name="email" required autofocus>'
            "<button type=\"submit\">Send Password Reset Link</button></form>")))

    def r_reset_sent(self, h, query, body):
        h.send_html(200, RESET_PAGE.replace(
            "__BODY__", "<p>If that address belongs to an account, we have e-mailed your "
                        "password reset link.</p>"))

    def r_download_page(self, h, query, body):
        h.send_html(200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Reelmont "
                         "Downloads</title></head><body><h1>Reelmont</h1><p>Version 2.2.0 "
                         "(build 300) is the latest release.</p></body></html>")

    def r_index_page(self, h, query, body):
        h.send_html(200, "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Brenlow "
                         "demo service</title></head><body><h1>Brenlow demo service</h1><p>A "
                         "local stand-in for Reelmont.</p></body></html>")
