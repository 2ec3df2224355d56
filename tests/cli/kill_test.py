#!/usr/bin/env python3
"""Tool runs at once, some of them killed.

Two workers convert pictures with glyphweave-cli -o, to one output file they share and to one
each, while a third sends SIGINT, SIGTERM and SIGKILL at random moments and a fourth keeps
reading the outputs. Every output must at every moment be absent (only before anything was
written to it), its old bytes, or one complete conversion (compared with reference conversions
made with the same --seed); never partial. A run ends with success or of the signal it was sent,
nothing else. A temporary that a killed run leaves behind has the name of one, and the next run
to the same output removes it.

    kill_test.py CLI [--runs N] [--seed S] [--pictures FOLDER...]
"""
import argparse
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time

SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGKILL)
FORMATS = ("text", "cp1252", "html")
CONVERSION_SEED = "7"
OLD = b"the old contents, which no conversion gives\n"


def temp_pattern(name):
    """The name of a temporary of the output `name`."""
    return re.compile(r"\." + re.escape(name) + r"\.glyphweave-tmp-[A-Za-z0-9]{6}$")


def write_bmp(path, width, height, seed):
    """A 24-bit picture of gradients and noise: big enough that a run takes a moment."""
    rng = random.Random(seed)
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):
        row = bytearray(row_bytes)
        for x in range(width):
            v = (x * 255 // width + y * 255 // height) // 2
            row[3 * x : 3 * x + 3] = bytes(
                ((v + rng.randrange(40)) & 255, (255 - v) & 255, (x ^ y) & 255)
            )
        rows.append(bytes(row))
    pixels = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


class Failure(Exception):
    pass


class Run:
    def __init__(self, cli, scratch, pictures, runs, seed):
        self.cli = cli
        self.scratch = scratch
        self.rng = random.Random(seed)
        self.runs = runs
        self.lock = threading.Lock()
        self.live = {}  # pid -> Popen
        self.sent = {}  # pid -> signals sent
        self.plans = {}  # pid -> [(when, signal)] still to send
        self.failures = []
        self.done = threading.Event()
        self.counts = {"runs": 0, "killed": 0, "sigkilled": 0, "succeeded": 0, "reads": 0}
        self.references = {}
        for picture in pictures:
            for fmt in FORMATS:
                out = os.path.join(scratch, "reference")
                result = subprocess.run(
                    [cli, "--seed", CONVERSION_SEED, "-f", fmt, "-o", out, picture],
                    stderr=subprocess.PIPE,
                    timeout=120,
                )
                if result.returncode != 0:
                    break  # a picture the tool refuses is no use here
                with open(out, "rb") as f:
                    self.references[(picture, fmt)] = f.read()
                os.unlink(out)
        if not self.references:
            raise Failure("no picture converts: nothing to test with")
        self.pictures = sorted({p for p, _ in self.references})
        self.valid = set(self.references.values()) | {OLD}
        self.out = os.path.join(scratch, "out")
        os.mkdir(self.out)
        self.shared = os.path.join(self.out, "shared.txt")
        self.own = [os.path.join(self.out, "w0.txt"), os.path.join(self.out, "w1.txt")]
        # One output starts absent, the others hold old bytes.
        for path in (self.shared, self.own[1]):
            with open(path, "wb") as f:
                f.write(OLD)
        self.existed = {self.shared, self.own[1]}

    def fail(self, what):
        with self.lock:
            self.failures.append(what)

    def worker(self, index, rng):
        for _ in range(self.runs):
            if self.failures:
                return
            picture = rng.choice(self.pictures)
            fmt = rng.choice([f for f in FORMATS if (picture, f) in self.references])
            target = self.shared if rng.random() < 0.5 else self.own[index]
            with self.lock:
                proc = subprocess.Popen(
                    [self.cli, "--seed", CONVERSION_SEED, "-f", fmt, "-o", target, picture],
                    stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE,
                )
                self.live[proc.pid] = proc
                self.sent[proc.pid] = []
                # About half the runs are left alone, so that whole conversions land too; some
                # are sent a second signal while the first is being handled.
                plan = []
                if rng.random() < 0.5:
                    at = time.monotonic() + rng.uniform(0.0, 0.4)
                    plan.append((at, rng.choice(SIGNALS)))
                    if rng.random() < 0.2:
                        plan.append((at + rng.uniform(0.0, 0.01), rng.choice(SIGNALS)))
                self.plans[proc.pid] = plan
            try:
                _, err = proc.communicate(timeout=120)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.communicate()
                self.fail(f"a run hung: {fmt} {picture} -> {target}")
                return
            with self.lock:
                del self.live[proc.pid]
                del self.plans[proc.pid]
                sent = self.sent.pop(proc.pid)
                self.counts["runs"] += 1
                self.counts["killed"] += bool(sent)
                self.counts["sigkilled"] += proc.returncode == -signal.SIGKILL
                self.counts["succeeded"] += proc.returncode == 0
            code = proc.returncode
            if code != 0 and -code not in sent and code - 128 not in sent:
                self.fail(f"run ended with {code} (signals sent: {sent}): {fmt} {picture} -> {target}: "
                          + err.decode(errors="replace").strip())
            if code == 0:
                self.existed.add(target)

    def killer(self):
        while not self.done.is_set():
            time.sleep(0.005)
            now = time.monotonic()
            with self.lock:
                # Sent under the lock: the worker reaps only after taking it, so the pid is live.
                for pid, plan in self.plans.items():
                    if plan and plan[0][0] <= now:
                        sig = plan.pop(0)[1]
                        os.kill(pid, sig)
                        self.sent[pid].append(sig)

    def check_outputs(self):
        for path in [self.shared] + self.own:
            try:
                with open(path, "rb") as f:
                    content = f.read()
            except FileNotFoundError:
                if path in self.existed:
                    self.fail(f"{path} vanished")
                continue
            self.counts["reads"] += 1
            if content not in self.valid:
                self.fail(f"{path} holds {len(content)} bytes that are neither old nor a whole conversion")

    def checker(self):
        while not self.done.is_set():
            self.check_outputs()
            time.sleep(0.001)

    def leftovers(self):
        """Files in the output folder that are not outputs; fails on any not named as a temporary."""
        names = {os.path.basename(p) for p in [self.shared] + self.own}
        temps = []
        for name in sorted(os.listdir(self.out)):
            if name in names:
                continue
            if any(temp_pattern(n).match(name) for n in names):
                temps.append(name)
            else:
                self.fail(f"an unrecognisable file was left: {name}")
        return temps

    def go(self):
        workers = [
            threading.Thread(target=self.worker, args=(i, random.Random(self.rng.random()))) for i in range(2)
        ]
        others = [threading.Thread(target=self.killer), threading.Thread(target=self.checker)]
        for t in workers + others:
            t.start()
        for t in workers:
            t.join()
        self.done.set()
        for t in others:
            t.join()
        self.check_outputs()

        temps = self.leftovers()
        if len(temps) > self.counts["sigkilled"]:
            self.fail(f"{len(temps)} temporaries left by {self.counts['sigkilled']} runs killed with SIGKILL")
        # A stale temporary of a shape no run leaves, made sure of: each output gets one.
        for path in [self.shared] + self.own:
            folder, name = os.path.split(path)
            with open(os.path.join(folder, "." + name + ".glyphweave-tmp-Stale1"), "wb") as f:
                f.write(b"half a conversion")
        # One more run to each output, undisturbed, clears the stale temporaries of that output.
        picture = self.pictures[0]
        for path in [self.shared] + self.own:
            result = subprocess.run(
                [self.cli, "--seed", CONVERSION_SEED, "-o", path, picture], stderr=subprocess.PIPE, timeout=120
            )
            if result.returncode != 0:
                self.fail(f"the clean-up run failed: {result.stderr.decode(errors='replace').strip()}")
            with open(path, "rb") as f:
                if f.read() != self.references[(picture, "text")]:
                    self.fail(f"the clean-up run left {path} without its conversion")
        left = self.leftovers()
        if left:
            self.fail(f"stale temporaries survived a run to their output: {' '.join(left)}")
        return self.counts


def pictures_in(folders, rng, most):
    found = []
    for folder in folders:
        if not os.path.isdir(folder):
            continue
        for root, _, files in os.walk(folder):
            for name in files:
                if name.lower().endswith((".bmp", ".jpg", ".jpeg")):
                    found.append(os.path.join(root, name))
    found.sort()
    rng.shuffle(found)
    return found[:most]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("--runs", type=int, default=20, help="runs per worker")
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--pictures", nargs="*", default=[], help="folders with more pictures to convert")
    parser.add_argument("--most", type=int, default=6, help="at most this many pictures from the folders")
    args = parser.parse_args()
    # The runs inherit what this process ignores (nohup, a script's background job), and the tool
    # rightly keeps an ignored signal ignored: they are started with the signals sent them at
    # their defaults (a handler is not inherited, an ignored signal is).
    for sig in SIGNALS:
        if sig != signal.SIGKILL and signal.getsignal(sig) == signal.SIG_IGN:
            signal.signal(sig, signal.default_int_handler if sig == signal.SIGINT else signal.SIG_DFL)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print(f"kill test: seed {seed}, {args.runs} runs per worker", flush=True)
    rng = random.Random(seed)

    scratch = tempfile.mkdtemp(prefix="glyphweave-kill-")
    try:
        made = os.path.join(scratch, "made-up.bmp")
        write_bmp(made, 320, 240, seed)
        pictures = [made] + pictures_in(args.pictures, rng, args.most)
        start = time.monotonic()
        run = Run(args.cli, scratch, pictures, args.runs, rng.random())
        counts = run.go()
        print(
            f"kill test: {counts['runs']} runs, {counts['succeeded']} succeeded, {counts['killed']} sent a signal, "
            f"{counts['sigkilled']} died of SIGKILL, outputs read {counts['reads']} times, {len(run.pictures)} pictures, "
            f"{time.monotonic() - start:.1f} s",
            flush=True,
        )
        for failure in run.failures:
            print("FAILED:", failure, flush=True)
        return 1 if run.failures else 0
    except Failure as e:
        print("FAILED:", e, flush=True)
        return 1
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
