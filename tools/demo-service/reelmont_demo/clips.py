"""Sample MP4 clips made with ffmpeg and cached, and large files for download benchmarks."""

import hashlib
import os
import subprocess
import tempfile
import threading

CLIP_SECONDS = 3

# --------------------------------------------------------------------------------------
# Clips
# --------------------------------------------------------------------------------------

class ClipFactory:
    """Makes sample MP4 clips with ffmpeg on first use and caches them.

    A few base clips are encoded once per resolution; each slug's file is a remux of one
    of them with the slug in its metadata, so every slug has its own bytes cheaply."""

    TIERS = {"1080p": (640, 360), "2160p": (1280, 720)}
    BASES = [("testsrc2", 440), ("smptebars", 660)]

    def __init__(self, cache_dir):
        self.dir = cache_dir
        os.makedirs(cache_dir, mode=0o700, exist_ok=True)
        st = os.lstat(cache_dir)
        if not os.path.isdir(cache_dir) or os.path.islink(cache_dir) or st.st_uid != os.getuid():
            raise RuntimeError(f"clip cache {cache_dir} is not a folder of this user")
        self._guard = threading.Lock()
        self._locks = {}

    def _lock_for(self, name):
        with self._guard:
            return self._locks.setdefault(name, threading.Lock())

    def _make(self, name, build):
        path = os.path.join(self.dir, name)
        if os.path.exists(path):
            return path
        with self._lock_for(name):
            if os.path.exists(path):
                return path
            fd, tmp = tempfile.mkstemp(prefix=".part-", suffix=".mp4", dir=self.dir)
            os.close(fd)
            try:
                build(tmp)
                os.replace(tmp, path)
            finally:
                if os.path.exists(tmp):
                    os.unlink(tmp)
        return path

    @staticmethod
    def _ffmpeg(args):
        result = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                 *args], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        if result.returncode != 0:
            raise RuntimeError("ffmpeg failed: " + result.stderr.decode("utf-8", "replace"))

    def base(self, tier, index):
        width, height = self.TIERS[tier]
        source, tone = self.BASES[index]

        def build(out):
            self._ffmpeg([
                "-f", "lavfi", "-i",
                f"{source}=size={width}x{height}:rate=30:duration={CLIP_SECONDS}",
                "-f", "lavfi", "-i",
                f"sine=frequency={tone}:sample_rate=48000:duration={CLIP_SECONDS}",
                "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p",
                "-c:a", "aac", "-b:a", "96k", "-movflags", "+faststart", "-shortest",
                "-f", "mp4", out])

        return self._make(f"base-{tier}-{index}.mp4", build)

    def clip(self, tier, key, repeats=1):
        """The clip for a slug (or a YouTube id) at one resolution tier."""
        index = hashlib.sha256(key.encode()).digest()[0] % len(self.BASES)
        base = self.base(tier, index)

        def build(out):
            self._ffmpeg(["-stream_loop", str(repeats - 1), "-i", base, "-map", "0", "-c", "copy",
                          "-metadata", f"title={key}",
                          "-metadata", f"comment=Reelmont demo clip {key} {tier}",
                          "-movflags", "+faststart", "-f", "mp4", out])

        return self._make(f"{tier}-{key}.mp4", build)

    def bench_file(self, megabytes):
        """A large file of pseudo-random bytes for download benchmarks (not a real movie)."""
        def build(out):
            import random
            block = random.Random(megabytes).randbytes(1024 * 1024)
            with open(out, "wb") as f:
                for _ in range(megabytes):
                    f.write(block)

        return self._make(f"bench-{megabytes}mb.bin", build)
