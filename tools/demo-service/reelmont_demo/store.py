"""Sample data and everything that changes: accounts, cloud playlists, tokens, overrides
and the request log."""

import datetime
import hashlib
import json
import os
import re
import secrets
import tempfile
import threading
import time

CLIENT_ID = "2"
DEFAULT_CLIENT_SECRET = "Qe7Lw2Xb9Rk4Tz8Mh3Vn6Yc1Pd5Gs0Fj7Ua2Ho9K"
ACCESS_TOKEN_LIFETIME = 365 * 24 * 3600
MAX_LOG_ENTRIES = 50000

# --------------------------------------------------------------------------------------
# Sample data
# --------------------------------------------------------------------------------------

ACCOUNTS = [
    {
        "id": 17,
        "email": "demo@harbourview-dental.example",
        "password": "harbourview-demo",
        "name": "Harbourview Family Dentistry",
        "zunotv": True,
    },
    {
        # Credentials full of form-encoding specials: proves they arrive unchanged.
        "id": 23,
        "email": "front+desk@bayside-smiles.example",
        "password": "s3cret&key=50%+ok",
        "name": "Bayside Smiles",
        "zunotv": True,
    },
    {
        "id": 31,
        "email": "lapsed@oldtown-dental.example",
        "password": "oldtown-demo",
        "name": "Old Town Dental",
        "zunotv": False,
    },
]

PRACTICES = {
    17: [
        {"practice_id": 101, "name": "Harbourview Family Dentistry"},
        {"practice_id": 102, "name": "Harbourview Kids &amp; Teens"},
        {"practice_id": 103, "name": "Harbourview Oral Surgery"},
    ],
    23: [{"practice_id": 201, "name": "Bayside Smiles"}],
    31: [{"practice_id": 301, "name": "Old Town Dental"}],
}

EDUCATION = [
    (1, "Brushing &amp; Flossing Basics", "brushing-flossing-basics"),
    (2, "Dental Implants Explained", "dental-implants-explained"),
    (3, "What Happens During a Root Canal", "root-canal-treatment"),
    (4, "Crowns &amp; Bridges: Care &amp; Cleaning", "crowns-bridges-care"),
    (5, "Gum Disease and Your Health", "gum-disease-health"),
    (6, "Teeth Whitening Options", "teeth-whitening-options"),
    (7, "Clear Aligners for Adults", "clear-aligners-adults"),
    (8, "Sealants for Children", "dental-sealants-children"),
    (9, "Wisdom Teeth Removal", "wisdom-teeth-removal"),
]

GREETINGS = [
    (1, "Happy Holidays from Our Team", "greeting-happy-holidays"),
    (2, "Happy New Year", "greeting-new-year"),
    (3, "Happy Thanksgiving", "greeting-thanksgiving"),
    (4, "Spring &amp; Summer Smiles", "greeting-spring-summer"),
    (5, "Happy Halloween", "greeting-halloween"),
]

CATEGORIES = [
    (1, "Cosmetic &amp; Whitening"),
    (2, "Implants"),
    (3, "Practice Promotions"),
    (4, "Orthodontics"),
    (7, "Seasonal"),
    (9, "Sleep Dentistry"),  # no videos yet
]

# name, slug, category, qr_type, left, top, width, fore, back, created
# Colours come in every form the service has been seen to use.
MARKETING = [
    ("Professional Whitening Special", "whitening-special", 1, 1,
     "0.78", "0.08", "0.16", "#1B2A49", "#FFFFFF", "2026-11-28T10:12:00.000000Z"),
    ("Veneers &amp; Smile Makeovers", "smile-makeover", 1, 0,
     "0", "0", "0", "000000", "FFFFFF", "2026-10-02T09:00:00.000000Z"),
    ("Same-Day Implant Consultations", "implant-consult", 2, 1,
     "0.05", "0.62", "0.18", "&h000000", "&hFFFFFF", "2026-11-20T15:30:00.000000Z"),
    ("Free Guest Wi-Fi in Our Lounge", "guest-wifi-lounge", 3, 2,
     "0.80", "0.60", "0.15", "0x0B3D91", "0xF5F5F5", "2026-12-05T08:45:00.000000Z"),
    ("Refer a Friend &amp; Save", "refer-a-friend", 3, 1,
     "0.70", "0.10", "0.20", "0", "16777215", "2026-09-14T11:00:00.000000Z"),
    ("Join Our Smile Club", "smile-club", 3, 1,
     "0.75", "0.55", "0.17", "#FFFFFF", "#0E6E55", "2026-12-01T13:20:00.000000Z"),
    ("Braces or Aligners?", "braces-or-aligners", 4, 0,
     "0", "0", "0", "#000000", "#FFFFFF", "2026-08-30T12:00:00.000000Z"),
    ("Aligner Open House", "aligner-open-house", 4, 2,
     "0.06", "0.08", "0.14", "2961478", "15658734", "2026-11-11T17:05:00.000000Z"),
    ("Holiday Hours &amp; Closures", "holiday-hours", 7, 0,
     "0", "0", "0", "#000000", "#FFFFFF", "2026-12-08T09:30:00.000000Z"),
    ("Back to School Checkups", "back-to-school", 7, 1,
     "0.79", "0.70", "0.15", "#000000", "#FFD400", "2026-08-01T08:00:00.000000Z"),
]
LATEST_COUNT = 6

YOUTUBE = {
    "hT5mK2pQx9A": ("How to Brush Your Teeth Properly", "Smile Academy"),
    "Zq3vN8rLw1E": ("Flossing & Interdental Cleaning | Kids Dental Tips", "Tiny Teeth TV"),
    "Lm7cB4yUe6S": ("A Visit to the Dentist (Animated Story)", "Tiny Teeth TV"),
    "Rb2Xk9TfW0c": ("Tooth Fairy Facts & Fun", "Smile Academy"),
    "Kp4Wd8sNe2Q": ("Relaxing Aquarium for Waiting Rooms", "Calm Corner"),
}
# Videos that play longer than the usual clip: id -> number of times the clip repeats.
YOUTUBE_REPEATS = {"Kp4Wd8sNe2Q": 5}

SLUG_RE = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_-]{0,127}$")
YOUTUBE_ID_RE = re.compile(r"^[A-Za-z0-9_-]{11}$")
BENCH_RE = re.compile(r"^bench-([0-9]{1,4})mb$")


def _marketing_by_slug():
    return {m[1]: m for m in MARKETING}


def seg(kind, source, title, qr=None, qr_text=""):
    """One playlist row: twelve tab-separated cells."""
    cells = [kind, source, "", title, "100"]
    if qr is None:
        cells += [""] * 7
    else:
        m = _marketing_by_slug()[source]
        cells += [str(m[3]), m[4], m[5], m[6], m[7], m[8], qr_text]
    assert len(cells) == 12
    return "\t".join(cells)


def premade_playlists():
    link = "https://www.harbourview-dental.example/book"
    wifi = "WIFI:T:WPA;S:Harbourview Guest;P:smile2026;;"
    return [
        {
            "id": 1,
            "name": "New Patient Welcome",
            "content": "\n".join([
                seg("1", "brushing-flossing-basics", "Brushing & Flossing Basics"),
                seg("3", "guest-wifi-lounge", "Free Guest Wi-Fi in Our Lounge", True, wifi),
                seg("1", "dental-implants-explained", "Dental Implants Explained"),
                seg("2", "hT5mK2pQx9A", "How to Brush Your Teeth Properly"),
                seg("3", "whitening-special", "Professional Whitening Special", True, link),
            ]),
        },
        {
            "id": 2,
            "name": "Kids &amp; Family Favourites",
            "content": "\n".join([
                seg("1", "dental-sealants-children", "Sealants for Children"),
                seg("2", "Zq3vN8rLw1E", "Flossing & Interdental Cleaning | Kids Dental Tips"),
                seg("1", "brushing-flossing-basics-en", "Brushing & Flossing Basics"),
                seg("3", "back-to-school", "Back to School Checkups", True, link),
                seg("2", "Lm7cB4yUe6S", "A Visit to the Dentist (Animated Story)"),
            ]),
        },
        {
            # Edited on a Windows machine: CR LF line ends and a final line end.
            "id": 3,
            "name": "Holiday Season",
            "content": "\r\n".join([
                seg("3", "greeting-happy-holidays", "Happy Holidays from Our Team"),
                seg("3", "holiday-hours", "Holiday Hours & Closures", True),
                seg("3", "greeting-new-year", "Happy New Year"),
                seg("1", "gum-disease-health", "Gum Disease and Your Health"),
                seg("3", "refer-a-friend", "Refer a Friend & Save", True,
                    "https://www.harbourview-dental.example/refer"),
            ]) + "\r\n",
        },
        {
            "id": 4,
            "name": "Cosmetic Showcase",
            "content": "\n".join([
                seg("3", "smile-makeover", "Veneers & Smile Makeovers", True),
                seg("1", "teeth-whitening-options", "Teeth Whitening Options"),
                seg("3", "whitening-special", "Professional Whitening Special", True, link),
                seg("3", "smile-club", "Join Our Smile Club", True,
                    "https://www.harbourview-dental.example/club"),
                seg("1", "clear-aligners-adults", "Clear Aligners for Adults"),
            ]),
        },
    ]


def initial_cloud_playlists():
    wifi = "WIFI:T:WPA;S:Harbourview Guest;P:smile2026;;"

    def pl(pid, practice, user, name, rows, created, updated, line_end="\n"):
        return {
            "id": pid,
            "name": name,
            "content": line_end.join(rows),
            "practice": practice,
            "created_by": user,
            "created_at": created,
            "updated_at": updated,
        }

    playlists = [
        pl(5001, 101, 17, "Waiting Room - Weekdays", [
            seg("1", "brushing-flossing-basics", "Brushing & Flossing Basics"),
            seg("3", "guest-wifi-lounge", "Free Guest Wi-Fi in Our Lounge", True, wifi),
            seg("1", "root-canal-treatment", "What Happens During a Root Canal"),
            seg("3", "implant-consult", "Same-Day Implant Consultations", True,
                "https://www.harbourview-dental.example/implants"),
        ], "2026-10-03T09:15:22.000000Z", "2026-11-30T16:42:05.000000Z"),
        pl(5002, 101, 17, "Saturday Clinic", [
            seg("3", "greeting-happy-holidays", "Happy Holidays from Our Team"),
            seg("1", "wisdom-teeth-removal", "Wisdom Teeth Removal"),
            seg("2", "Rb2Xk9TfW0c", "Tooth Fairy Facts & Fun"),
        ], "2026-11-07T12:00:41.000000Z", "2026-12-06T08:03:17.000000Z", "\r\n"),
        pl(5003, 102, 17, "Kids Corner", [
            seg("1", "dental-sealants-children", "Sealants for Children"),
            seg("2", "Lm7cB4yUe6S", "A Visit to the Dentist (Animated Story)"),
            seg("3", "back-to-school", "Back to School Checkups", True,
                "https://www.harbourview-dental.example/kids"),
        ], "2026-09-21T14:30:00.000000Z", "2026-09-21T14:30:00.000000Z"),
        pl(5004, 201, 23, "Bayside Lobby", [
            seg("1", "teeth-whitening-options", "Teeth Whitening Options"),
            seg("3", "smile-club", "Join Our Smile Club", True, "https://bayside-smiles.example/club"),
        ], "2026-11-15T10:10:10.000000Z", "2026-11-15T10:10:10.000000Z"),
    ]
    return {"next_id": 5101, "playlists": playlists}


def now_stamp():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000000Z")


def token_hash(token):
    return hashlib.sha256(token.encode("utf-8")).hexdigest()


def write_json_atomic(path, value):
    directory = os.path.dirname(path)
    fd, tmp = tempfile.mkstemp(prefix=".tmp-", dir=directory)
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            json.dump(value, f, indent=1)
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


# --------------------------------------------------------------------------------------
# State
# --------------------------------------------------------------------------------------

class State:
    """Everything that changes: tokens, cloud playlists, overrides, the request log."""

    def __init__(self, data_dir):
        self.lock = threading.RLock()
        self.playlists_file = os.path.join(data_dir, "cloud-playlists.json")
        self.tokens_file = os.path.join(data_dir, "tokens.json")
        self.overrides = []
        self.log = []
        self.cloud = self._load(self.playlists_file, initial_cloud_playlists)
        # Only hashes of the tokens are kept, on disk and in memory.
        self.tokens = self._load(self.tokens_file, lambda: {"access": {}, "refresh": {}})

    @staticmethod
    def _load(path, make_initial):
        try:
            with open(path, encoding="utf-8") as f:
                value = json.load(f)
            if isinstance(value, dict):
                return value
        except (OSError, ValueError):
            pass
        return make_initial()

    def save_cloud(self):
        write_json_atomic(self.playlists_file, self.cloud)

    def save_tokens(self):
        write_json_atomic(self.tokens_file, self.tokens)

    def reset(self):
        with self.lock:
            self.overrides = []
            self.log = []
            self.cloud = initial_cloud_playlists()
            self.tokens = {"access": {}, "refresh": {}}
            self.save_cloud()
            self.save_tokens()

    # Tokens ------------------------------------------------------------------------

    def issue_tokens(self, user_id):
        access = secrets.token_urlsafe(48)
        refresh = secrets.token_urlsafe(48)
        with self.lock:
            self.tokens["access"][token_hash(access)] = {
                "user": user_id, "expires": time.time() + ACCESS_TOKEN_LIFETIME}
            self.tokens["refresh"][token_hash(refresh)] = {
                "user": user_id, "access": token_hash(access)}
            self.save_tokens()
        return access, refresh

    def user_for_access(self, token):
        with self.lock:
            entry = self.tokens["access"].get(token_hash(token))
            if entry is None or entry["expires"] < time.time():
                return None
            return entry["user"]

    def use_refresh(self, token):
        """Rotates a refresh token: the old pair dies, the user id is returned."""
        with self.lock:
            entry = self.tokens["refresh"].pop(token_hash(token), None)
            if entry is None:
                return None
            self.tokens["access"].pop(entry["access"], None)
            self.save_tokens()
            return entry["user"]

    def expire_access(self):
        with self.lock:
            self.tokens["access"] = {}
            self.save_tokens()

    def revoke_all(self):
        with self.lock:
            self.tokens = {"access": {}, "refresh": {}}
            self.save_tokens()

    # Overrides and log ----------------------------------------------------------------

    def add_override(self, rule):
        with self.lock:
            self.overrides.append(rule)
            return len(self.overrides)

    def take_override(self, method, path):
        with self.lock:
            for rule in reversed(self.overrides):
                if rule["method"] not in ("*", method):
                    continue
                pattern = rule["path"]
                if pattern.endswith("*"):
                    if not path.startswith(pattern[:-1]):
                        continue
                elif pattern != path:
                    continue
                if rule["times"] is not None:
                    if rule["times"] <= 0:
                        continue
                    rule["times"] -= 1
                return dict(rule)
        return None

    def append_log(self, entry):
        with self.lock:
            self.log.append(entry)
            # A demo left running for days must not grow without bound.
            if len(self.log) > MAX_LOG_ENTRIES:
                del self.log[:len(self.log) - MAX_LOG_ENTRIES]

    def log_copy(self):
        with self.lock:
            return list(self.log)

    def clear_log(self):
        with self.lock:
            self.log = []
