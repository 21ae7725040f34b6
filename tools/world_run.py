"""The demo's race on its world in a program folder of its own, for the tools that break it.

A run folder holds a copy of the program and its disc, the build's other files linked, a copy
of the title folder (so its stage can be broken without touching the build) and a cache folder beside the
program, which the program then takes for its bakes. A run starts the program under Xvfb with
its debug port, takes the demo from its title into the race and holds the throttle.
"""
import os
import queue
import re
import shutil
import socket
import subprocess
import time

# The build's files a run folder does not link: its own copies, and what the program writes.
OWN = {"quillore", "title", "demo", "cache", "quillore.log"}
# The terrain stage's line on the advanced ground's load once it landed (Direct3D 12's `renderer
# info frame`), and the line on the modern mode's tile set once its bake was read or written.
LOAD = re.compile(r"the load: ([^\n]*landed[^\n]*)")
TILE_BAKE = re.compile(r"\n\s*bake: ((?:built|read)[^\n]*)")


def ask(port, line, timeout=30):
    """The debug port's reply to one command line: its text and its last line, "ok" (alone
    when the command prints nothing) or "err ..."."""
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as connection:
        connection.sendall((line + "\n").encode())
        reply = b""
        while not (reply == b"ok\n" or reply.endswith(b"\nok\n") or reply.startswith(b"err") and reply.endswith(b"\n")):
            piece = connection.recv(65536)
            if not piece:
                break
            reply += piece
    return reply.decode(errors="replace")


class PortPool:
    """The debug ports of the runs going on at once: each run takes one that no other holds
    (a port chosen from the run's number would be given to two runs at once now and then)."""

    def __init__(self, first, count):
        self._free = queue.Queue()
        for port in range(first, first + count):
            self._free.put(port)

    def call(self, function):
        """function(port) with a port of the pool's, given back once it returned."""
        port = self._free.get()
        try:
            return function(port)
        finally:
            self._free.put(port)


def make_folder(build, folder, cache=None):
    """A run folder in FOLDER from the build folder BUILD, its cache a copy of CACHE if given."""
    if os.path.exists(folder):
        shutil.rmtree(folder)
    os.makedirs(folder)
    for name in os.listdir(build):
        if name not in OWN:
            os.symlink(os.path.join(build, name), os.path.join(folder, name))
    shutil.copy2(os.path.join(build, "quillore"), os.path.join(folder, "quillore"))
    shutil.copytree(os.path.join(build, "title"), os.path.join(folder, "title"), symlinks=True)
    # The disc search does not follow links.
    shutil.copytree(os.path.join(build, "demo"), os.path.join(folder, "demo"))
    if cache:
        shutil.copytree(cache, os.path.join(folder, "cache"), symlinks=True)
    else:
        os.makedirs(os.path.join(folder, "cache"))


def snapshot(folder, skip=("cache", "quillore.log")):
    """Every file under FOLDER outside SKIP (and not through a link) with its size and time."""
    found = {}
    for root, dirs, files in os.walk(folder):
        relative = os.path.relpath(root, folder)
        if relative == ".":
            dirs[:] = [name for name in dirs if name not in skip]
            files = [name for name in files if name not in skip]
        dirs[:] = [name for name in dirs if not os.path.islink(os.path.join(root, name))]
        for name in files:
            path = os.path.join(root, name)
            if os.path.islink(path):
                continue
            try:
                status = os.lstat(path)
            except OSError:
                continue
            found[os.path.relpath(path, folder)] = (status.st_size, status.st_mtime_ns)
    return found


class Run:
    """The program started in a run folder on a debug port, with the user folder given."""

    def __init__(self, folder, port, user, mode="advanced", renderer="d3d12", environment=None, options=()):
        self.folder = folder
        self.port = port
        self.mode = mode
        self.renderer = renderer
        command = ["xvfb-run", "-a", "-s", "-screen 0 1280x720x24", os.path.join(folder, "quillore"), "--mode", mode,
                   "--renderer", renderer, "--debug", str(port), "--user-dir", user, *options]
        # What the program prints goes beside its folder, outside what a run may change.
        self.printed = folder.rstrip(os.sep) + ".out"
        with open(self.printed, "ab") as printed:
            self.process = subprocess.Popen(command, cwd=folder, stdout=printed, stderr=subprocess.STDOUT,
                                            start_new_session=True, env=environment)

    def alive(self):
        return self.process.poll() is None

    def program_pid(self):
        """The program's own process id (xvfb-run's child), or None."""
        target = os.path.realpath(os.path.join(self.folder, "quillore"))
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                if os.path.realpath("/proc/%s/exe" % entry) != target:
                    continue
                with open("/proc/%s/stat" % entry) as stat:
                    session = int(stat.read().rsplit(")", 1)[1].split()[3])
            except OSError:
                continue
            if session == self.process.pid:
                return int(entry)
        return None

    def wait_for_port(self, seconds=60):
        until = time.time() + seconds
        while time.time() < until and self.alive():
            try:
                ask(self.port, "status", timeout=5)
                return True
            except OSError:
                time.sleep(0.2)
        return False

    def into_race(self):
        # Start skips the title's movie, or on its menu chooses the race; cross then chooses the
        # race on the menu and only beeps in the race. A second start would pause a race the first
        # one had begun (a program slow to answer its port is past its movie by then).
        for button in ("start", "cross", "cross"):
            ask(self.port, "pad press %s 10" % button)
            time.sleep(2)
        ask(self.port, "pad hold cross")

    def load_line(self, seconds):
        """The line on the ground's load once the ground landed (the tile set's in the modern
        mode), or None."""
        topic = "renderer info frame" if self.renderer == "d3d12" else "renderer info"
        until = time.time() + seconds
        while time.time() < until and self.alive():
            try:
                said = ask(self.port, topic)
                ask(self.port, "stage")
            except OSError:
                said = ""
            found = (LOAD if self.mode == "advanced" else TILE_BAKE).search(said)
            if found:
                return found.group(1)
            time.sleep(1)
        return None

    def quit(self, seconds=60):
        """Asks the program to quit; its exit status, or None when it had to be killed."""
        try:
            ask(self.port, "quit", timeout=10)
        except OSError:
            pass
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.kill()
            return None

    def kill(self):
        if self.alive():
            os.killpg(self.process.pid, 9)
            self.process.wait()

    def output(self):
        """The first line the program printed of a crash or a sanitizer's finding, or ""."""
        try:
            with open(self.printed, encoding="utf-8", errors="replace") as text:
                for line in text:
                    if re.search(r"\[crash\]|Sanitizer|double free|corrupted|Aborted|Segmentation", line):
                        return line.strip()
        except OSError:
            pass
        return ""

    def log(self):
        try:
            with open(os.path.join(self.folder, "quillore.log"), encoding="utf-8", errors="replace") as text:
                return text.read().splitlines()
        except OSError:
            return []
