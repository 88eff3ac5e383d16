#!/usr/bin/env python3
"""Side-by-side benchmark: the program against the channel page in a browser's app
window (chromium --app=URL), on one display and one stand-in web host.

Run through bench/run, which builds the program with loopback hosts first. Every wait
has a deadline; every process started here is ended on the way out.
"""

import argparse
import json
import os
import platform
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import host as web        # noqa: E402
import procs              # noqa: E402
import xdisplay           # noqa: E402

START_TITLE = "Solvane网络电视"
TV_TITLE = "Solvane网络电视   ( 版本号:V10.12 )"
QUESTION_TITLE = "切换提示"
AUDIO_SECONDS = 5.0
CHROMIUM_FLAGS = ["--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--disable-default-apps"]


class BenchError(Exception):
    pass


class Desktop:
    """Xvfb with openbox and a system tray on the first free display from :71 on."""

    def __init__(self, workdir):
        self.workdir = workdir
        self.started = []
        self.name = None
        self.x = None

    def __enter__(self):
        for n in range(71, 90):
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            xvfb = procs.Started(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-dpi", "96",
                                  "-nolisten", "tcp"], os.environ.copy(),
                                 os.path.join(self.workdir, f"xvfb{n}.log"))
            self.started.append(xvfb)
            deadline = time.monotonic() + 10
            while time.monotonic() < deadline and xvfb.alive():
                if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                    try:
                        self.x = xdisplay.Display(f":{n}")
                        break
                    except OSError:
                        pass
                time.sleep(0.02)
            if self.x:
                self.name = f":{n}"
                break
            xvfb.end()
            self.started.remove(xvfb)
        if not self.x:
            raise BenchError("no display could be started")
        env = self.env()
        self.started.append(procs.Started(["openbox"], env, os.path.join(self.workdir, "openbox.log")))
        if self.x.poll(self.x.has_wm, time.monotonic() + 10)[0] is None:
            raise BenchError("openbox did not come up")
        self.started.append(procs.Started(["trayer", "--edge", "bottom"], env,
                                          os.path.join(self.workdir, "trayer.log")))
        if self.x.poll(self.x.tray_owned, time.monotonic() + 10)[0] is None:
            raise BenchError("trayer did not come up")
        return self

    def env(self):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("QT_", "QTWEBENGINE_", "CHROME", "WAYLAND"))}
        env["DISPLAY"] = self.name
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        return env

    def __exit__(self, *exc):
        if self.x:
            self.x.close()
        for p in reversed(self.started):
            p.end()


def window_of(x, pid, title, deadline, exact=True):
    """Time at which a window of the process tree of pid with the title is viewable."""
    def probe():
        members = set(procs.tree(pid))
        return x.find(lambda t, p: (t == title if exact else t.startswith(title)) and p in members)
    t, found = x.poll(probe, deadline)
    if t is None:
        raise BenchError(f"no window {title!r} in time")
    return t, found[0]


def focused(x, window, deadline):
    t, _ = x.poll(lambda: x.focus() == window, deadline)
    if t is None:
        raise BenchError("the window did not get the input focus")
    return t


def loaded(site, since, page, deadline, what):
    hit = site.wait_for(since, web.load_of(page), deadline)
    if hit is None:
        raise BenchError(f"{what}: no load report from the {page} page in time")
    return hit[0]


def ask_switch(x, prog, window, rights, deadline):
    """Opens the layout question through the menu bar from the keyboard (Alt, then Right
    to the switch entry, Return); returns the question box once it has the focus."""
    focused(x, window, deadline)
    x.keys("Alt_L")
    for _ in range(rights):
        x.keys("Right")
    x.keys("Return")
    _, box = window_of(x, prog.pid, QUESTION_TITLE, deadline)
    focused(x, box, deadline)
    return box


def run_ours(desk, site, binary, think, workdir, index):
    x = desk.x
    out = {}
    mark = site.mark()
    prog = procs.Started([binary], desk.env(), os.path.join(workdir, f"ours-{index}.log"))
    try:
        deadline = prog.t0 + 30
        t_map, start_win = window_of(x, prog.pid, START_TITLE, deadline)
        out["start_ms"] = (t_map - prog.t0) * 1000
        asked = [t for t, p in site.requests(mark) if p.startswith("/updata/ver.asp")]
        out["version_asked"] = bool(asked)
        focused(x, start_win, deadline)
        # The user reads the start-up window before pressing its focused button.
        time.sleep(think)

        mark = site.mark()
        t_press = x.keys("Return")
        deadline = t_press + 30
        t_load = loaded(site, mark, "large", deadline, "large window")
        out["channel_ms"] = (t_load - t_press) * 1000
        _, large = window_of(x, prog.pid, TV_TITLE, deadline)
        out["audio_asked"] = any(p.startswith("/tv/mp3.mp3") for _, p in site.requests(mark))

        # The large window stays open with its audio playing for the given time.
        time.sleep(max(0.0, t_load + AUDIO_SECONDS - time.monotonic()))
        out.update(memory_figures(prog.pid))

        deadline = time.monotonic() + 30
        ask_switch(x, prog, large, 2, deadline)
        mark = site.mark()
        t_yes = x.keys("Alt_L", "y")
        deadline = t_yes + 30
        out["switch_ms"] = (loaded(site, mark, "small", deadline, "small window") - t_yes) * 1000
        _, small = window_of(x, prog.pid, TV_TITLE, deadline)

        ask_switch(x, prog, small, 3, deadline)
        mark = site.mark()
        t_yes = x.keys("Alt_L", "y")
        deadline = t_yes + 30
        out["switch_back_ms"] = (loaded(site, mark, "large", deadline, "large window again") - t_yes) * 1000
        window_of(x, prog.pid, TV_TITLE, deadline)
        if not prog.alive():
            raise BenchError("the program ended during the run")
    finally:
        prog.end()
    return out


def memory_figures(pid):
    """The memory of the process tree in MiB: its Pss, and for reading the Pss the tree's
    own pages, all it maps (shared counted whole) and each page counted once."""
    mem = procs.tree_memory(pid)
    return {
        "memory_mib": mem["pss"] / 1024,
        "private_mib": mem["private"] / 1024,
        "rss_mib": mem["rss"] / 1024,
        "alone_mib": mem["alone"] / 1024 if mem["alone"] else None,
        "processes": [{"pid": p, "pss_kib": s, "private_kib": u, "command": c}
                      for p, s, _, u, c in mem["parts"]],
    }


def run_peer(desk, site, url, workdir, index):
    x = desk.x
    out = {}
    profile = tempfile.mkdtemp(prefix=f"peer-{index}-", dir=workdir)
    argv = ["chromium", *CHROMIUM_FLAGS, f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")
    argv.append(f"--app={url}")
    mark = site.mark()
    peer = procs.Started(argv, desk.env(), os.path.join(workdir, f"peer-{index}.log"))
    try:
        deadline = peer.t0 + 30
        t_load = loaded(site, mark, "large", deadline, "chromium")
        out["load_ms"] = (t_load - peer.t0) * 1000
        t_map, _ = window_of(x, peer.pid, "Solvane网络电视 large", deadline)
        out["window_ms"] = (t_map - peer.t0) * 1000
        time.sleep(max(0.0, t_load + AUDIO_SECONDS - time.monotonic()))
        out.update(memory_figures(peer.pid))
    finally:
        peer.end()
        shutil.rmtree(profile, ignore_errors=True)
    return out


def summary(values):
    return {"median": statistics.median(values), "min": min(values), "max": max(values),
            "samples": [round(v, 1) for v in values]}


def report(ours, peer, args):
    def col(runs, key):
        return summary([r[key] for r in runs])

    o = {k: col(ours, k) for k in ("start_ms", "channel_ms", "switch_ms", "switch_back_ms",
                                   "memory_mib", "private_mib", "rss_mib")}
    p = {k: col(peer, k) for k in ("load_ms", "window_ms", "memory_mib", "private_mib", "rss_mib")}
    alone = all(r["alone_mib"] for r in ours + peer)
    if alone:
        o["alone_mib"] = col(ours, "alone_mib")
        p["alone_mib"] = col(peer, "alone_mib")
    peer_load = p["load_ms"]["median"]
    rows = [
        # name, ours key, unit, peer key, ratio basis, limit (ratio or absolute)
        ("start", "start_ms", "ms", "window_ms", None, ("abs", 300.0)),
        ("channel", "channel_ms", "ms", "load_ms", peer_load, ("ratio", 0.5)),
        ("switch", "switch_ms", "ms", "load_ms", peer_load, ("ratio", 0.5)),
        ("switch back", "switch_back_ms", "ms", "load_ms", peer_load, ("ratio", 0.5)),
        ("memory", "memory_mib", "MiB", "memory_mib", p["memory_mib"]["median"], ("ratio", 0.7)),
    ]
    fmt = lambda s: f"{s['median']:7.1f} ({s['min']:.1f}-{s['max']:.1f})"
    lines = [f"{'measure':<14} {'ours: median (min-max)':<26} {'peer: median (min-max)':<26}"
             f" {'ours/peer':>9}  target",
             "-" * 94]
    results = {}
    for name, key, unit, pkey, basis, (kind, limit) in rows:
        s = o[key]
        ratio = s["median"] / basis if basis else None
        met = (ratio <= limit) if kind == "ratio" else (s["median"] <= limit)
        target = f"<= {limit:g} x peer" if kind == "ratio" else f"<= {limit:g} {unit}"
        peer_txt = fmt(p[pkey]) + ("" if pkey != "load_ms" else " load")
        if pkey == "window_ms":
            peer_txt = fmt(p[pkey]) + " win"
        lines.append(f"{name + ' ' + unit:<14} {fmt(s):<26} {peer_txt:<26} "
                     f"{(f'{ratio:.2f}' if ratio is not None else '-'):>9}  {target} "
                     f"{'met' if met else 'NOT MET'}")
        results[name] = {"ours": s, "unit": unit, "ratio": ratio, "target": target, "met": met}
    lines.append(f"peer load ms   {fmt(p['load_ms'])}: chromium --app, process start to the page's load event")
    # Two more views of the memory, for reading the Pss (which drops while unrelated
    # programs on the machine map the same libraries): each resident page of the tree
    # once, as if it ran alone; and the tree's private pages only.
    extra = [("alone", "alone_mib", "each page of the tree once")] if alone else []
    extra.append(("private", "private_mib", "the tree's private pages"))
    for name, key, what in extra:
        lines.append(f"{name + ' MiB':<14} {fmt(o[key]):<26} {fmt(p[key]):<26} "
                     f"{o[key]['median'] / p[key]['median']:9.2f}  ({what})")
    return "\n".join(lines), {"ours": o, "peer": p, "measures": results}


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--binary", required=True, help="the program built with loopback hosts")
    ap.add_argument("--port", type=int, default=18464, help="the web host's port it was built with")
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--warmup", type=int, default=1, help="unrecorded runs of each first")
    ap.add_argument("--think", type=float, default=1.0,
                    help="seconds the user looks at the start-up window before pressing")
    ap.add_argument("--json", default=None, help="where to write the figures")
    ap.add_argument("--keep", action="store_true", help="keep the logs' folder")
    args = ap.parse_args()
    if args.runs < 1:
        ap.error("--runs must be at least 1")
    if not shutil.which("chromium"):
        raise BenchError("chromium is not installed (bench/run installs it)")

    workdir = tempfile.mkdtemp(prefix="solvane-bench-")
    # SIGTERM and SIGINT end the run through the same clean-up as an error.
    def stop(signum, frame):
        raise KeyboardInterrupt(f"signal {signum}")
    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)

    url = f"http://127.0.0.1:{args.port}/tv/index.htm"
    ours, peer = [], []
    site = web.Host(args.port).start()
    try:
        with Desktop(workdir) as desk:
            print(f"display {desk.name}, host 127.0.0.1:{args.port}, logs in {workdir}", flush=True)
            total = args.warmup + args.runs
            for i in range(total):
                tag = "warm-up" if i < args.warmup else f"run {i - args.warmup + 1}/{args.runs}"
                a = run_ours(desk, site, args.binary, args.think, workdir, i)
                b = run_peer(desk, site, url, workdir, i)
                print(f"{tag}: ours start {a['start_ms']:.0f} channel {a['channel_ms']:.0f} "
                      f"switch {a['switch_ms']:.0f}/{a['switch_back_ms']:.0f} ms "
                      f"Pss {a['memory_mib']:.0f} MiB; "
                      f"peer load {b['load_ms']:.0f} ms Pss {b['memory_mib']:.0f} MiB", flush=True)
                if i >= args.warmup:
                    ours.append(a)
                    peer.append(b)
    finally:
        site.stop()
    table, figures = report(ours, peer, args)
    print()
    print(table)
    figures["setup"] = {
        "runs": args.runs, "warmup": args.warmup, "think_s": args.think,
        "audio_s": AUDIO_SECONDS, "cpus": os.cpu_count(), "machine": platform.platform(),
        "chromium": subprocess.run(["chromium", "--version"], capture_output=True,
                                   text=True).stdout.strip(),
        "version_page_asked": all(r["version_asked"] for r in ours),
        "audio_asked": all(r["audio_asked"] for r in ours),
    }
    figures["runs"] = {"ours": ours, "peer": peer}
    path = args.json or os.path.join(os.path.dirname(os.path.abspath(args.binary)), "bench.json")
    with open(path, "w") as f:
        json.dump(figures, f, indent=2, ensure_ascii=False)
    print(f"\nfigures: {path}")
    if not args.keep:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except BenchError as e:
        print(f"bench: {e}", file=sys.stderr)
        sys.exit(1)
    except KeyboardInterrupt as e:
        print(f"bench: stopped ({e})", file=sys.stderr)
        sys.exit(130)
