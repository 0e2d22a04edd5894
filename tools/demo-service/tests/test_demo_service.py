"""Tests of the demo service over real HTTPS on loopback."""

import gzip
import http.client
import json
import os
import select
import shutil
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                      "reelmont-demo-service")
CLIENT_SECRET = "Qe7Lw2Xb9Rk4Tz8Mh3Vn6Yc1Pd5Gs0Fj7Ua2Ho9K"


class Service:
    """One running stand-in, started the way the C++ fixture starts it."""

    def __init__(self, data_dir, settings_out=None, clip_cache=None):
        args = [sys.executable, SCRIPT, "--data-dir", data_dir, "--port", "0",
                "--second-port", "0", "--exit-on-stdin-eof"]
        if settings_out:
            args += ["--settings-out", settings_out]
        if clip_cache:
            args += ["--clip-cache", clip_cache]
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([self.proc.stdout], [], [], 30)
        if not ready:
            self.proc.kill()
            raise RuntimeError("no ready line")
        self.info = json.loads(self.proc.stdout.readline())
        self.port = self.info["port"]
        self.context = ssl.create_default_context(cafile=self.info["ca_file"])

    def stop(self):
        if not self.proc.stdin.closed:
            self.proc.stdin.close()
        self.proc.wait(10)
        self.proc.stdout.close()

    def connection(self, host="127.0.0.1"):
        return http.client.HTTPSConnection(host, self.port, context=self.context, timeout=30)

    def request(self, method, path, body=None, headers=None, token=None, conn=None):
        own = conn is None
        conn = conn or self.connection()
        headers = dict(headers or {})
        if token:
            headers["Authorization"] = "Bearer " + token
            headers.setdefault("Accept", "application/json")
        if isinstance(body, (dict, list)):
            body = json.dumps(body)
            headers.setdefault("Content-Type", "application/json")
        conn.request(method, path, body=body, headers=headers)
        response = conn.getresponse()
        data = response.read()
        if own:
            conn.close()
        return response.status, data, response

    def json(self, method, path, body=None, token=None):
        status, data, _ = self.request(method, path, body, token=token)
        return status, json.loads(data)

    def control(self, method, path, payload=None):
        status, data, _ = self.request(method, "/_control/" + path, payload,
                                       {"X-Control-Token": self.info["control_token"]})
        assert status == 200, (status, data)
        return json.loads(data)

    def sign_in(self, email=None, password=None):
        form = urllib.parse.urlencode([
            ("grant_type", "password"), ("client_id", "2"), ("client_secret", CLIENT_SECRET),
            ("username", email or self.info["email"]),
            ("password", password or self.info["password"]), ("scope", "*")])
        return self.token_request(form)

    def token_request(self, form):
        status, data, _ = self.request(
            "POST", "/oauth/token", form,
            {"Content-Type": "application/x-www-form-urlencoded"})
        return status, json.loads(data)


class DemoServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="demo-service-test-")
        cls.clips = os.path.join(cls.tmp, "clips")
        cls.settings = os.path.join(cls.tmp, "home", ".config", "Reelmont", "service.json")
        cls.svc = Service(os.path.join(cls.tmp, "data"), cls.settings, cls.clips)

    @classmethod
    def tearDownClass(cls):
        cls.svc.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.svc.control("POST", "reset")

    def token(self):
        status, answer = self.svc.sign_in()
        self.assertEqual(status, 200)
        return answer["access_token"]

    def test_ready_line_and_settings_file(self):
        info = self.svc.info
        self.assertTrue(info["ready"])
        self.assertTrue(os.path.isabs(info["ca_file"]))
        with open(self.settings) as f:
            settings = json.load(f)
        host = "127.0.0.1:%d" % self.svc.port
        for member in ("service_host", "asset_host", "oembed_host"):
            self.assertEqual(settings[member], host)
        self.assertEqual(settings["extra_ca_file"], info["ca_file"])

    def test_certificate_is_checked_and_covers_localhost(self):
        plain = http.client.HTTPSConnection("127.0.0.1", self.svc.port,
                                            context=ssl.create_default_context(), timeout=10)
        with self.assertRaises(ssl.SSLCertVerificationError):
            plain.request("GET", "/api/ztvversion")
        for host in ("127.0.0.1", "localhost"):
            conn = self.svc.connection(host)
            conn.request("GET", "/api/ztvversion")
            self.assertEqual(conn.getresponse().status, 200)
            conn.close()

    def test_sign_in_validation_refresh_and_token_control(self):
        # Form specials in the credentials must survive the encoding.
        status, answer = self.svc.sign_in("front+desk@bayside-smiles.example",
                                          "s3cret&key=50%+ok")
        self.assertEqual(status, 200)
        access, refresh = answer["access_token"], answer["refresh_token"]
        status, user = self.svc.json("GET", "/api/user-zunotv", token=access)
        self.assertEqual((status, user["name"], user["zunotv"], user["id"]),
                         (200, "Bayside Smiles", True, 23))

        self.svc.control("POST", "tokens", {"action": "expire_access"})
        status, user = self.svc.json("GET", "/api/user-zunotv", token=access)
        self.assertEqual(status, 401)
        self.assertNotIn("name", user)

        refresh_form = urllib.parse.urlencode([
            ("grant_type", "refresh_token"), ("client_id", "2"),
            ("client_secret", CLIENT_SECRET), ("refresh_token", refresh), ("scope", "*")])
        status, renewed = self.svc.token_request(refresh_form)
        self.assertEqual(status, 200)
        self.assertTrue(renewed["access_token"] and renewed["refresh_token"])
        self.assertEqual(self.svc.json("GET", "/api/user-zunotv",
                                       token=renewed["access_token"])[0], 200)
        # A refresh token works once.
        self.assertEqual(self.svc.token_request(refresh_form)[0], 401)

        self.svc.control("POST", "tokens", {"action": "revoke_all"})
        status, answer = self.svc.token_request(refresh_form.replace(
            urllib.parse.quote(refresh, safe=""),
            urllib.parse.quote(renewed["refresh_token"], safe="")))
        self.assertEqual(status, 401)
        self.assertNotIn("access_token", answer)

    def test_refused_sign_ins(self):
        for email, password, secret in [
            ("demo@harbourview-dental.example", "wrong", CLIENT_SECRET),
            ("nobody@example.com", "harbourview-demo", CLIENT_SECRET),
            ("demo@harbourview-dental.example", "harbourview-demo", "not-the-secret"),
        ]:
            form = urllib.parse.urlencode([
                ("grant_type", "password"), ("client_id", "2"), ("client_secret", secret),
                ("username", email), ("password", password), ("scope", "*")])
            status, answer = self.svc.token_request(form)
            self.assertIn(status, (400, 401))
            self.assertNotIn("access_token", answer)
        status, answer = self.svc.sign_in("lapsed@oldtown-dental.example", "oldtown-demo")
        user = self.svc.json("GET", "/api/user-zunotv", token=answer["access_token"])[1]
        self.assertIs(user["zunotv"], False)

    def test_api_routes_need_a_bearer_token(self):
        token = self.token()
        for path in ["/api/user-zunotv", "/api/list-edu", "/api/list-greeting",
                     "/api/list-marketing", "/api/list-marketing/latest",
                     "/api/list-marketing/7", "/api/list-playlist", "/api/list-playlist/1",
                     "/api/user-playlist/practices/17", "/api/user-playlist/practice/101",
                     "/api/sas-token"]:
            with self.subTest(path=path):
                self.assertEqual(self.svc.request("GET", path)[0], 401)
                self.assertEqual(self.svc.request("GET", path, token="bogus")[0], 401)
                self.assertEqual(self.svc.request("GET", path, token=token)[0], 200)
        self.assertEqual(self.svc.request("GET", "/api/ztvversion")[0], 200)

    def test_content_lists_have_the_members_the_program_reads(self):
        token = self.token()
        for path in ("/api/list-edu", "/api/list-greeting"):
            items = self.svc.json("GET", path, token=token)[1]
            self.assertTrue(items)
            self.assertTrue(all(isinstance(i["name"], str) and isinstance(i["slug"], str)
                                for i in items))
        names = [i["name"] for i in self.svc.json("GET", "/api/list-edu", token=token)[1]]
        self.assertTrue(any(n.count("&amp;") == 2 for n in names))

        categories = self.svc.json("GET", "/api/list-marketing", token=token)[1]
        self.assertTrue(all(isinstance(c["id"], int) and c["id"] > 0 for c in categories))
        videos = []
        for category in categories:
            videos += self.svc.json("GET", "/api/list-marketing/%d" % category["id"],
                                    token=token)[1]
        self.assertEqual({v["qr_type"] for v in videos}, {0, 1, 2})
        for v in videos:
            for member in ("qr_left", "qr_top", "qr_width", "qr_forecolor", "qr_backcolor"):
                self.assertIsInstance(v[member], str)
        colours = [v["qr_forecolor"] for v in videos] + [v["qr_backcolor"] for v in videos]
        for prefix in ("#", "&h", "0x"):
            self.assertTrue(any(c.startswith(prefix) for c in colours), prefix)
        self.assertTrue(any(c.isdigit() for c in colours))
        latest = self.svc.json("GET", "/api/list-marketing/latest", token=token)[1]
        self.assertTrue(latest)
        self.assertEqual(self.svc.request("GET", "/api/list-marketing/999", token=token)[0], 404)

    def test_premade_playlists_reference_served_content(self):
        token = self.token()
        edu = {i["slug"] for i in self.svc.json("GET", "/api/list-edu", token=token)[1]}
        marketing = {i["slug"] for i in self.svc.json("GET", "/api/list-greeting",
                                                      token=token)[1]}
        for category in self.svc.json("GET", "/api/list-marketing", token=token)[1]:
            marketing |= {v["slug"] for v in self.svc.json(
                "GET", "/api/list-marketing/%d" % category["id"], token=token)[1]}
        premade = self.svc.json("GET", "/api/list-playlist", token=token)[1]
        self.assertGreaterEqual(len(premade), 2)
        saw_crlf = False
        for entry in premade:
            content = self.svc.json("GET", "/api/list-playlist/%s" % entry["id"],
                                    token=token)[1]
            self.assertEqual(len(content), 1)
            text = content[0]["content"]
            saw_crlf |= "\r\n" in text
            for row in text.replace("\r\n", "\n").split("\n"):
                if not row:
                    continue
                cells = row.split("\t")
                self.assertEqual(len(cells), 12, row)
                kind, source = cells[0], cells[1]
                if kind == "1":
                    self.assertIn(source[:-3] if source.endswith("-en") else source, edu)
                elif kind == "3":
                    self.assertIn(source, marketing)
                elif kind == "2":
                    status = self.svc.request("GET", "/youtube-media/%s.mp4" % source,
                                              headers={"Range": "bytes=0-3"})[0]
                    self.assertEqual(status, 206)
        self.assertTrue(saw_crlf)

    def test_shared_access_token_guards_the_assets(self):
        token = self.token()
        status, sas, response = self.svc.request("GET", "/api/sas-token", token=token)
        sas = sas.decode()
        self.assertEqual(status, 200)
        self.assertTrue(sas.startswith("?") and sas == sas.strip())

        conn = self.svc.connection()
        path = "/zunotv/education/1080p/brushing-flossing-basics.mp4"
        status, data, response = self.svc.request("GET", path + sas, conn=conn)
        self.assertEqual(status, 200)
        self.assertEqual(response.getheader("Content-Type"), "video/mp4")
        self.assertEqual(data[4:8], b"ftyp")
        # Rejections keep the connection usable.
        self.assertEqual(self.svc.request("GET", path, conn=conn)[0], 403)
        tampered = sas.replace("sp=r", "sp=rw")
        self.assertEqual(self.svc.request("GET", path + tampered, conn=conn)[0], 403)
        status, part, response = self.svc.request("GET", path + sas,
                                                  headers={"Range": "bytes=4-7"}, conn=conn)
        self.assertEqual((status, part), (206, b"ftyp"))
        conn.close()

        cases = [
            ("/zunotv/education/2160p/brushing-flossing-basics-en.mp4", 200),
            ("/zunotv/marketing/1080p/greeting-new-year.mp4", 200),
            ("/zunotv/marketing/2160p/guest-wifi-lounge.mp4", 200),
            ("/zunotv/education/1080p/greeting-new-year.mp4", 404),
            ("/zunotv/marketing/1080p/no-such-video.mp4", 404),
        ]
        for asset, expected in cases:
            with self.subTest(asset=asset):
                self.assertEqual(self.svc.request("GET", asset + sas)[0], expected)
        a = self.svc.request("GET", "/zunotv/marketing/1080p/smile-club.mp4" + sas)[1]
        b = self.svc.request("GET", "/zunotv/marketing/1080p/refer-a-friend.mp4" + sas)[1]
        self.assertNotEqual(a, b)

    def test_youtube_page_and_oembed(self):
        status, page, response = self.svc.request("GET", "/youtube/hT5mK2pQx9A/80?controls=1")
        page = page.decode()
        self.assertEqual(status, 200)
        self.assertIn("text/html", response.getheader("Content-Type"))
        for needle in ('"PLAYING"', '"volume": 80', '"controls": true', "document.title",
                       "/youtube-media/hT5mK2pQx9A.mp4"):
            self.assertIn(needle, page)
        unknown = self.svc.request("GET", "/youtube/XXXXXXXXXXX/100")[1].decode()
        self.assertIn('"src": ""', unknown)

        status, answer = self.svc.json(
            "GET", "/oembed?url=www.youtube.com/watch%3Fv%3DZq3vN8rLw1E&format=json")
        self.assertEqual((status, answer["title"]),
                         (200, "Flossing & Interdental Cleaning | Kids Dental Tips"))
        self.assertEqual(self.svc.request(
            "GET", "/oembed?url=www.youtube.com/watch%3Fv%3DZq3vN8rLw1X&format=json")[0], 404)

    def test_youtube_page_dialogs(self):
        svc = self.svc
        svc.control("POST", "youtube-dialogs", {"dialogs": ["alert", "confirm", "click"]})
        page = svc.request("GET", "/youtube/hT5mK2pQx9A/80")[1].decode()
        self.assertIn('"dialogs": ["alert", "confirm", "click"]', page)
        self.assertIn("/youtube-note?", page)
        self.assertEqual(svc.request("GET", "/youtube-note?alert=returned")[0], 200)
        self.assertEqual(svc.request("POST", "/_control/youtube-dialogs", {"dialogs": ["boom"]},
                                     {"X-Control-Token": svc.info["control_token"]})[0], 400)
        svc.control("POST", "reset")
        page = svc.request("GET", "/youtube/hT5mK2pQx9A/80")[1].decode()
        self.assertIn('"dialogs": []', page)

    def test_overrides(self):
        svc = self.svc
        svc.control("POST", "override", {"method": "GET", "path": "/api/list-*",
                                         "status": 503, "body": "down"})
        svc.control("POST", "override", {"method": "GET", "path": "/api/list-edu",
                                         "status": 500, "body": "{\"x\":1}", "times": 1})
        self.assertEqual(svc.request("GET", "/api/list-edu")[:2], (500, b'{"x":1}'))
        self.assertEqual(svc.request("GET", "/api/list-edu")[:2], (503, b"down"))
        self.assertEqual(svc.request("GET", "/api/list-greeting")[:2], (503, b"down"))
        self.assertEqual(svc.request("POST", "/api/list-edu")[0], 405)

        # Without a status the request is only delayed, then answered as usual.
        svc.control("POST", "override", {"path": "/api/ztvversion", "delay_ms": 300,
                                         "times": 1})
        started = time.monotonic()
        self.assertEqual(svc.request("GET", "/api/ztvversion")[0], 200)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)

        # A throttled file still arrives whole.
        svc.control("POST", "override", {"path": "/youtube-media/*", "rate_bps": 1000000})
        started = time.monotonic()
        status, data, _ = svc.request("GET", "/youtube-media/hT5mK2pQx9A.mp4")
        self.assertEqual((status, data[4:8]), (200, b"ftyp"))
        self.assertGreaterEqual(time.monotonic() - started, len(data) / 1000000 * 0.9)

        svc.control("POST", "override", {"method": "POST", "path": "/oauth/token",
                                         "drop": True, "times": 1})
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionError)):
            svc.sign_in()
        self.assertEqual(svc.sign_in()[0], 200)

        svc.control("POST", "reset")
        self.assertEqual(svc.request("GET", "/api/list-greeting")[0], 401)

    def test_override_headers_sizes_and_second_port(self):
        svc = self.svc
        second = svc.info["second_port"]
        self.assertNotEqual(second, svc.port)
        svc.control("POST", "override", {
            "path": "/api/list-edu", "status": 302, "body": "",
            "headers": {"Location": f"https://127.0.0.1:{second}/api/list-greeting"}})
        status, _, response = svc.request("GET", "/api/list-edu", token="tok")
        self.assertEqual((status, response.getheader("Location")),
                         (302, f"https://127.0.0.1:{second}/api/list-greeting"))
        # The second port is the same service under another origin; the log says which.
        conn = http.client.HTTPSConnection("127.0.0.1", second, context=svc.context, timeout=30)
        self.assertEqual(svc.request("GET", "/api/ztvversion", conn=conn)[0], 200)
        conn.close()
        self.assertEqual([(e["path"], e["port"]) for e in svc.control("GET", "log")],
                         [("/api/list-edu", svc.port), ("/api/ztvversion", second)])

        svc.control("POST", "override", {"path": "/api/list-greeting", "status": 200,
                                         "body_bytes": 3 * 1024 * 1024 + 5})
        status, data, response = svc.request("GET", "/api/list-greeting")
        self.assertEqual((status, len(data), data[:2]), (200, 3 * 1024 * 1024 + 5, b"xx"))
        self.assertEqual(response.getheader("Content-Length"), str(len(data)))
        svc.control("POST", "override", {"path": "/api/list-greeting", "status": 200,
                                         "body": "abc", "no_length": True})
        status, data, response = svc.request("GET", "/api/list-greeting")
        self.assertEqual((status, data, response.getheader("Content-Length")), (200, b"abc", None))
        self.assertEqual(svc.request("POST", "/_control/override", {"path": "/x", "headers": ["a"]},
                                     {"X-Control-Token": svc.info["control_token"]})[0], 400)

    def test_broken_slow_and_odd_bodies(self):
        svc = self.svc
        sas = svc.request("GET", "/api/sas-token", token=self.token())[1].decode()
        path = "/zunotv/education/1080p/gum-disease-health.mp4"
        whole = svc.request("GET", path + sas)[1]

        # Broken off after 1000 bytes of the answer, a range answer too.
        svc.control("POST", "override", {"path": path, "cut_after_bytes": 1000, "times": 2})
        for headers, first in (({}, 0), ({"Range": "bytes=500-"}, 500)):
            conn = svc.connection()
            conn.request("GET", path + sas, headers=headers)
            response = conn.getresponse()
            with self.assertRaises(http.client.IncompleteRead) as cut:
                response.read()
            self.assertEqual(cut.exception.partial, whole[first:first + 1000])
            conn.close()

        # A byte at a time.
        svc.control("POST", "override", {"path": path, "trickle_ms": 100, "times": 1})
        conn = svc.connection()
        conn.request("GET", path + sas)
        response = conn.getresponse()
        started = time.monotonic()
        self.assertEqual(response.read(3), whole[:3])
        self.assertGreaterEqual(time.monotonic() - started, 0.15)
        conn.close()

        svc.control("POST", "override", {"path": path, "status": 200, "chunked": True,
                                         "body_bytes": 300 * 1024, "times": 1})
        status, data, response = svc.request("GET", path + sas)
        self.assertEqual((status, len(data), response.getheader("Transfer-Encoding")),
                         (200, 300 * 1024, "chunked"))

        svc.control("POST", "override", {"path": path, "status": 200, "body": "abc",
                                         "announce_length": 1 << 40, "times": 1})
        conn = svc.connection()
        conn.request("GET", path + sas)
        response = conn.getresponse()
        self.assertEqual(response.getheader("Content-Length"), str(1 << 40))
        self.assertEqual(response.read(3), b"abc")
        conn.close()

    def test_override_cut_and_gzip_bodies(self):
        svc = self.svc
        # Cut short: the whole length is announced, less arrives, the connection closes.
        svc.control("POST", "override", {"path": "/api/list-edu", "status": 200,
                                         "body": "0123456789", "cut_after_bytes": 4})
        conn = svc.connection()
        conn.request("GET", "/api/list-edu")
        response = conn.getresponse()
        self.assertEqual(response.getheader("Content-Length"), "10")
        with self.assertRaises(http.client.IncompleteRead) as cut:
            response.read()
        self.assertEqual(cut.exception.partial, b"0123")
        conn.close()
        # A gzip bomb: a small answer that unpacks to the whole filler.
        svc.control("POST", "override", {"path": "/api/list-edu", "status": 200,
                                         "body_bytes": 8 * 1024 * 1024, "gzip": True})
        status, data, response = svc.request("GET", "/api/list-edu")
        self.assertEqual((status, response.getheader("Content-Encoding")), (200, "gzip"))
        self.assertLess(len(data), 64 * 1024)
        self.assertEqual(gzip.decompress(data), b"x" * (8 * 1024 * 1024))

    def test_request_log(self):
        svc = self.svc
        svc.request("PUT", "/api/user-playlist/5001?x=1", {"content": "a\tb"}, token="tok")
        svc.request("GET", "/_control/log")  # refused, not logged
        log = svc.control("GET", "log")
        self.assertEqual(len(log), 1)
        entry = log[0]
        self.assertEqual((entry["method"], entry["path"], entry["query"]),
                         ("PUT", "/api/user-playlist/5001", "x=1"))
        self.assertEqual(entry["headers"]["Authorization"], "Bearer tok")
        self.assertEqual(entry["headers"]["Content-Type"], "application/json")
        self.assertEqual(json.loads(entry["body"]), {"content": "a\tb"})
        svc.control("DELETE", "log")
        self.assertEqual(svc.control("GET", "log"), [])
        self.assertEqual(svc.request("POST", "/_control/reset",
                                     headers={"X-Control-Token": "wrong"})[0], 403)

    def test_cloud_playlists_crud_and_persistence(self):
        token = self.token()
        svc = self.svc
        practices = svc.json("GET", "/api/user-playlist/practices/17", token=token)[1]
        self.assertEqual([p["practice_id"] for p in practices], [101, 102, 103])
        self.assertEqual(svc.request("GET", "/api/user-playlist/practices/23",
                                     token=token)[0], 403)
        self.assertEqual(svc.json("GET", "/api/user-playlist/practice/103", token=token),
                         (200, []))

        row = "\t".join(["1", "wisdom-teeth-removal", "", "Wisdom Teeth Removal", "100"]
                        + [""] * 7)
        status, created = svc.json("POST", "/api/user-playlist", {
            "name": "Front Desk", "content": row, "practice": 103, "created_by": 17},
            token=token)
        self.assertEqual(status, 201)
        new_id = created["id"]
        self.assertEqual(svc.json("PUT", "/api/user-playlist/%d" % new_id,
                                  {"name": "Front Desk Loop", "id": str(new_id)},
                                  token=token)[0], 200)
        self.assertEqual(svc.json("PUT", "/api/user-playlist/%d" % new_id,
                                  {"content": row + "\n" + row}, token=token)[0], 200)
        self.assertEqual(svc.json("DELETE", "/api/user-playlist/5003", token=token)[0], 200)
        self.assertEqual(svc.json("DELETE", "/api/user-playlist/5004", token=token)[0], 403)
        self.assertEqual(svc.json("POST", "/api/user-playlist", {
            "name": "Not mine", "content": row, "practice": 201, "created_by": 17},
            token=token)[0], 403)

        def listed(service, practice, tok):
            return service.json("GET", "/api/user-playlist/practice/%d" % practice,
                                token=tok)[1]

        [saved] = listed(svc, 103, token)
        self.assertEqual((saved["name"], saved["content"]), ("Front Desk Loop", row + "\n" + row))
        self.assertEqual(len(saved["updated_at"]), len("2026-12-12T22:04:11.000000Z"))

        # A second server on the same data folder sees the same playlists and tokens.
        other = Service(os.path.join(self.tmp, "data"), clip_cache=self.clips)
        try:
            self.assertEqual(listed(other, 103, token), [saved])
            self.assertEqual(listed(other, 102, token), [])
        finally:
            other.stop()

        svc.control("POST", "reset")
        token = self.token()
        self.assertEqual(listed(svc, 103, token), [])
        self.assertEqual([p["id"] for p in listed(svc, 102, token)], [5003])


class LifecycleTest(unittest.TestCase):
    def test_stops_on_stdin_eof_and_on_sigterm(self):
        with tempfile.TemporaryDirectory() as tmp:
            svc = Service(os.path.join(tmp, "data"))
            svc.proc.stdin.close()
            self.assertEqual(svc.proc.wait(15), 0)
            svc.stop()
            svc = Service(os.path.join(tmp, "data"))
            svc.proc.send_signal(signal.SIGTERM)
            self.assertEqual(svc.proc.wait(15), 0)
            svc.stop()


if __name__ == "__main__":
    unittest.main()
