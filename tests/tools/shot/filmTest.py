#!/usr/bin/env python3
"""Films of the shot tool, checked with FFmpeg's own ffprobe and ffmpeg.

For MP4, WebM and GIF alike: ffprobe names the codec and the pixel format
and counts N frames lasting N/F seconds; every decoded frame is the PNG the
tool draws for the same frame (MP4 and WebM within a PSNR of 30 dB: 4:2:0
colour alone costs about 35 at this size; GIF within its palette's error:
no colour of the film's palette lies nearer the PNG's pixel than the one
shown); the same options give the same bytes. Then: the MP4's index stands
before its data; a film goes to standard output as it goes to a file; the
standard film of the peel has its frames where they belong; bad values are
refused in words with no file left; a long film takes no more memory than a
short one; an interrupted film leaves no file and keeps an earlier one; the progress line shows on a terminal only.

Usage: python3 filmTest.py path/to/zorvel-peel-shot
"""
import math
import os
import pty
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

SHOT = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else ""
WORK = tempfile.mkdtemp(prefix="zorvel-film.")


def fail(message):
    print(f"[filmTest] FAIL: {message}", file=sys.stderr)
    shutil.rmtree(WORK, ignore_errors=True)
    sys.exit(1)


def ok(message):
    print(f"[filmTest] ok: {message}", file=sys.stderr)


def shot(*args, expect=0):
    run = subprocess.run([SHOT, *args], cwd=WORK, capture_output=True)
    if run.returncode != expect:
        fail(f"{' '.join(args)}: status {run.returncode}, not {expect}: {run.stderr.decode().strip()}")
    return run


def probe(path):
    out = subprocess.run(
        ["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
         "-show_entries", "stream=codec_name,pix_fmt,nb_read_frames", "-show_entries", "format=duration",
         "-of", "default=nw=1", path], capture_output=True, text=True, check=True).stdout
    return dict(line.split("=", 1) for line in out.split())


def rgbFrames(path, width, height):
    """Every frame of a film or picture, decoded to 8-bit RGB by ffmpeg."""
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-fps_mode", "passthrough",
                          "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
    size = width * height * 3
    return [raw[i:i + size] for i in range(0, len(raw), size)]


def psnr(a, b):
    error = sum((x - y) ** 2 for x, y in zip(a, b)) / len(a)
    return math.inf if error == 0 else 10 * math.log10(255 ** 2 / error)


def nearestColourErrors(shown, wanted, palette):
    """Pixels whose shown colour is further from the wanted one than some
    colour of the palette is."""
    best = {}
    wrong = 0
    for i in range(0, len(wanted), 3):
        want = wanted[i:i + 3]
        if want not in best:
            best[want] = min(sum((p - w) ** 2 for p, w in zip(c, want)) for c in palette)
        if sum((s - w) ** 2 for s, w in zip(shown[i:i + 3], want)) > best[want]:
            wrong += 1
    return wrong


if not os.access(SHOT, os.X_OK):
    fail("usage: filmTest.py path/to/zorvel-peel-shot")
for tool in ("ffprobe", "ffmpeg"):
    if shutil.which(tool) is None:
        fail(f"{tool} is missing (Debian: ffmpeg)")

# A spin with the strip coming off at the same time: every frame differs.
W, H, N, FPS = 96, 72, 12, 24
SCENE = ["--keys", "<Down>*4 a", "--size", f"{W}x{H}", "--frames", str(N), "--peel-from", "0", "--peel-to", "2.5"]
shot(*SCENE, "--output", "frame.png")
pictures = [rgbFrames(os.path.join(WORK, f"frame-{k:04d}.png"), W, H)[0] for k in range(1, N + 1)]
if len(set(pictures)) != N:
    fail("the frames of the scene are not all different pictures")

# FORMAT|CODEC|PIXEL FORMAT (as FFmpeg's decoder gives it)|DURATION SLACK
for fmt, codec, pixels, slack in (("mp4", "h264", "yuv420p", 0.002),
                                  ("webm", "vp9", "yuv420p", 0.002),
                                  ("gif", "gif", "bgra", 0.011)):
    film = os.path.join(WORK, f"film.{fmt}")
    shot(*SCENE, "--fps", str(FPS), "--output", film)
    seen = probe(film)
    if seen.get("codec_name") != codec or seen.get("pix_fmt") != pixels:
        fail(f"{fmt}: ffprobe sees {seen}, not {codec} in {pixels}")
    if seen.get("nb_read_frames") != str(N):
        fail(f"{fmt}: {seen.get('nb_read_frames')} frames, not {N}")
    if abs(float(seen["duration"]) - N / FPS) > slack:
        fail(f"{fmt}: lasts {seen['duration']} s, not {N / FPS}")
    frames = rgbFrames(film, W, H)
    if len(frames) != N:
        fail(f"{fmt}: {len(frames)} frames decoded, not {N}")
    if fmt == "gif":
        palette = {f[i:i + 3] for f in frames for i in range(0, len(f), 3)}
        if len(palette) > 256:
            fail(f"gif: {len(palette)} colours shown")
        for k in range(N):
            wrong = nearestColourErrors(frames[k], pictures[k], palette)
            if wrong:
                fail(f"gif: frame {k + 1}: {wrong} pixels not the palette's nearest colour to the PNG's")
    else:
        worst = min(psnr(frames[k], pictures[k]) for k in range(N))
        if worst < 30:
            fail(f"{fmt}: a frame is {worst:.1f} dB from its PNG, below 30")
    again = os.path.join(WORK, f"again.{fmt}")
    shot(*SCENE, "--fps", str(FPS), "--output", again)
    if open(film, "rb").read() != open(again, "rb").read():
        fail(f"{fmt}: the same options gave different bytes")
    ok(f"{fmt}: {codec} in {pixels}, {N} frames in {N / FPS} s, each frame its PNG's, the same bytes twice")

# The MP4's index (moov) before its data (mdat), so that it plays while
# it loads.
data = open(os.path.join(WORK, "film.mp4"), "rb").read()
boxes, at = [], 0
while at + 8 <= len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    boxes.append(kind.decode())
    at += size
if "moov" not in boxes or "mdat" not in boxes or boxes.index("moov") > boxes.index("mdat"):
    fail(f"mp4: boxes {boxes}: the index is not in front")
ok("mp4: the index in front of the data")

# Standard output takes the film as a file does.
piped = shot(*SCENE, "--fps", str(FPS), "--format", "webm", "--output", "-").stdout
if piped != open(os.path.join(WORK, "film.webm"), "rb").read():
    fail("webm to standard output differs from the file")
ok("a film to standard output is the file's bytes")

# The standard film: ten seconds; its first frame the fruit as it starts,
# tipped toward the viewer; a quarter in, seven and a half turns peeled and
# a quarter turn; halfway, fifteen turns and half a turn.
view = ["--size", "80x100", "--zoom", "0.66", "--shift", "0,-0.45"]
shot("--film", "peel", "--fps", "4", "--size", "80x100", "--output", "peel.mp4")
seen = probe(os.path.join(WORK, "peel.mp4"))
if seen.get("nb_read_frames") != "40" or abs(float(seen["duration"]) - 10) > 0.002:
    fail(f"--film peel at 4 frames a second: {seen}, not 40 frames in 10 s")
shot("--film", "peel", "--fps", "4", "--size", "80x100", "--output", "peel.png")
for frame, place, angles in ((1, [], "67,0"), (11, ["--peel", "7.5"], "67,90"), (21, ["--keys", "u*15"], "67,180")):
    shot(*view, *place, "--angles", angles, "--output", "expected.png")
    expected = rgbFrames(os.path.join(WORK, "expected.png"), 80, 100)[0]
    got = rgbFrames(os.path.join(WORK, f"peel-{frame:04d}.png"), 80, 100)[0]
    if got != expected:
        fail(f"--film peel: frame {frame} is not {' '.join(place) or 'the unpeeled fruit'} at angles {angles}")
ok("--film peel: 10 s, peeled to 15 turns halfway while it turns")

# Bad values: status 2, a message that names the option, and no file.
earlier = set(os.listdir(WORK))
for args, words in (
        (["--fps", "0", "--output", "x.mp4"], "--fps wants a whole number"),
        (["--fps", "61", "--output", "x.mp4"], "--fps wants a whole number"),
        (["--fps", "2.5", "--output", "x.mp4"], "--fps wants a whole number"),
        (["--fps", "30", "--output", "x.png"], "--fps is a film's frame rate"),
        (["--format", "avi"], "--format wants png, mp4, webm or gif"),
        (["--format", "gif", "--output", "x.mp4"], "name different formats"),
        (["--size", "97x72", "--output", "x.mp4"], "an MP4 film wants an even width and height"),
        (["--fps", "60", "--output", "x.gif"], "a GIF shows at most 50 frames a second"),
        (["--film", "spin"], "--film wants peel"),
        (["--film", "peel", "--peel", "2"], "--film peel sets the peel and the angles"),
        (["--film", "peel", "--angles", "0,0"], "--film peel sets the peel and the angles")):
    run = shot(*args, expect=2)
    if words not in run.stderr.decode():
        fail(f"{' '.join(args)}: says '{run.stderr.decode().strip()}', not '{words}'")
if set(os.listdir(WORK)) != earlier:
    fail(f"refused runs left {set(os.listdir(WORK)) - earlier}")
ok("bad values refused in words, no file left")

# Memory: a GIF of 1200 frames (drawn twice) peaks within 20 MiB of one of
# 60, where keeping the frames would take 150 MiB more (bench/filmMemory.cpp
# has the figures).
def peakKiB(frames):
    child = subprocess.Popen([SHOT, "--film", "peel", "--size", "160x200", "--fps", "50", "--frames", str(frames),
                              "--output", "memory.gif"], cwd=WORK, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    if status != 0:
        fail(f"the GIF of {frames} frames: status {status}: {child.stderr.read().decode().strip()}")
    return usage.ru_maxrss


small, large = peakKiB(60), peakKiB(1200)
if large - small > 20 * 1024:
    fail(f"a GIF of 1200 frames peaks at {large // 1024} MiB, one of 60 at {small // 1024} MiB")
ok(f"memory bounded: 60 frames {small // 1024} MiB, 1200 frames {large // 1024} MiB at their peaks")

# Interrupted in the middle of a film: no new file, the earlier one as it
# was.
film = os.path.join(WORK, "long.mp4")
with open(film, "wb") as f:
    f.write(b"an earlier film")
before = set(os.listdir(WORK))
child = subprocess.Popen([SHOT, "--film", "peel", "--size", "640x800", "--fps", "60", "--output", film],
                         cwd=WORK, stderr=subprocess.DEVNULL)
fds = f"/proc/{child.pid}/fd"
deadline = time.time() + 30
staged = False
while not staged and time.time() < deadline and child.poll() is None:
    try:
        staged = any(os.readlink(os.path.join(fds, fd)).startswith(WORK + "/#") for fd in os.listdir(fds))
    except OSError:
        pass
    time.sleep(0.02)
if not staged:
    child.kill()
    fail("the long film was never under way")
time.sleep(0.3)
child.send_signal(signal.SIGINT)
status = child.wait(timeout=30)
if status != -signal.SIGINT:
    fail(f"interrupted film: status {status}, not the end of SIGINT")
if set(os.listdir(WORK)) != before or open(film, "rb").read() != b"an earlier film":
    fail("an interrupted film left a file or changed the earlier one")
ok("an interrupted film leaves no file and keeps the earlier one")

# Progress: on a terminal for a film that takes more than a second, never
# into a pipe.
quiet = shot("--film", "peel", "--size", "320x400", "--output", "p.mp4")
if quiet.stderr:
    fail(f"progress into a pipe: {quiet.stderr!r}")
leader, follower = pty.openpty()
child = subprocess.Popen([SHOT, "--film", "peel", "--size", "320x400", "--output", "p.mp4"],
                         cwd=WORK, stdout=subprocess.DEVNULL, stderr=follower)
os.close(follower)
said = b""
while True:
    try:
        chunk = os.read(leader, 4096)
    except OSError:
        break
    if not chunk:
        break
    said += chunk
os.close(leader)
if child.wait() != 0 or b"film 100 %" not in said:
    fail(f"no progress on a terminal: {said!r}")
ok("progress on a terminal only")

shutil.rmtree(WORK, ignore_errors=True)
