"""The threading HTTPS server, the application object and main()."""

import argparse
import json
import os
import secrets
import signal
import ssl
import sys
import threading
from http.server import ThreadingHTTPServer

from .clips import ClipFactory
from .routes import Handler, Routes
from .store import ACCOUNTS, DEFAULT_CLIENT_SECRET, State, write_json_atomic
from .tls import ensure_tls


class TlsServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, handler, context):
        self.context = context
        super().__init__(address, handler)

    def get_request(self):
        sock, addr = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True,
                                        do_handshake_on_connect=False), addr

    def handle_error(self, request, client_address):
        kind = sys.exc_info()[0]
        if kind is not None and issubclass(kind, (OSError, ssl.SSLError, ValueError)):
            return  # a client that went away or spoke no TLS
        super().handle_error(request, client_address)


# --------------------------------------------------------------------------------------
# The application
# --------------------------------------------------------------------------------------

class App(Routes):
    """The running service: its data folder, TLS, clips, state and the listening server."""

    def __init__(self, args):
        self.verbose = args.verbose
        self.data_dir = os.path.abspath(args.data_dir)
        os.makedirs(self.data_dir, mode=0o700, exist_ok=True)
        self.client_secret = DEFAULT_CLIENT_SECRET
        self.ca_file, cert, key = ensure_tls(os.path.join(self.data_dir, "tls"))
        self.clips = ClipFactory(os.path.abspath(args.clip_cache) if args.clip_cache
                                 else os.path.join(self.data_dir, "clips"))
        self.state = State(self.data_dir)
        self.state.save_cloud()
        self.control_token = secrets.token_urlsafe(24)
        self.sas_key = secrets.token_bytes(32)
        self.port = None

        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(cert, key)
        context.set_alpn_protocols(["http/1.1"])
        Handler.app = self
        self.server = TlsServer(("127.0.0.1", args.port), Handler, context)
        self.port = self.server.server_address[1]
        # Another origin with the same certificate: where tests send redirects to.
        self.second_server = None
        self.second_port = None
        if args.second_port is not None:
            self.second_server = TlsServer(("127.0.0.1", args.second_port), Handler, context)
            self.second_port = self.second_server.server_address[1]

    @property
    def host(self):
        return f"127.0.0.1:{self.port}"

    def settings(self):
        return {
            "service_host": self.host,
            "asset_host": self.host,
            "oembed_host": self.host,
            "client_secret": self.client_secret,
            "extra_ca_file": self.ca_file,
        }


# --------------------------------------------------------------------------------------
# Main
# --------------------------------------------------------------------------------------

def parse_args(argv):
    parser = argparse.ArgumentParser(
        prog="reelmont-demo-service",
        description="Local HTTPS stand-in for the Brenlow web service.")
    parser.add_argument("--data-dir", required=True,
                        help="folder for the CA, cloud playlists, tokens and clips")
    parser.add_argument("--port", type=int, default=8443, help="0 picks a free port")
    parser.add_argument("--settings-out", help="write Reelmont's service.json here")
    parser.add_argument("--exit-on-stdin-eof", action="store_true",
                        help="exit when standard input closes")
    parser.add_argument("--clip-cache", help="folder for generated clips (default: data dir)")
    parser.add_argument("--second-port", type=int,
                        help="also listen on this port (0 picks a free one): a second origin")
    parser.add_argument("--verbose", action="store_true", help="log each request on stderr")
    return parser.parse_args(argv)


def main(argv=None):
    args = parse_args(argv)
    os.umask(0o077)
    try:
        app = App(args)
    except (OSError, RuntimeError) as e:
        sys.stderr.write(f"reelmont-demo-service: {e}\n")
        return 1

    if args.settings_out:
        out = os.path.abspath(args.settings_out)
        os.makedirs(os.path.dirname(out), mode=0o700, exist_ok=True)
        write_json_atomic(out, app.settings())

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    servers = [app.server] + ([app.second_server] if app.second_server else [])
    for server in servers:
        threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2},
                         daemon=True).start()

    if args.exit_on_stdin_eof:
        def watch_stdin():
            try:
                while os.read(sys.stdin.fileno(), 4096):
                    pass
            except OSError:
                pass
            stop.set()
        threading.Thread(target=watch_stdin, daemon=True).start()

    demo = ACCOUNTS[0]
    ready = {"ready": True, "port": app.port, "ca_file": app.ca_file,
             "control_token": app.control_token, "email": demo["email"],
             "password": demo["password"]}
    if app.second_port is not None:
        ready["second_port"] = app.second_port
    sys.stdout.write(json.dumps(ready) + "\n")
    sys.stdout.flush()
    sys.stderr.write(f"Brenlow demo service on https://{app.host}/ (CA: {app.ca_file})\n"
                     f"Sign in with {demo['email']} / {demo['password']}\n")
    sys.stderr.flush()

    while not stop.wait(0.5):
        pass
    for server in servers:
        server.shutdown()
        server.server_close()
    return 0
