"""A private X server for one test, and the few Xlib calls the tests need.

Every wait has a deadline: a test that cannot see what it waits for fails
instead of hanging.
"""
import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import time

_xlib = ctypes.CDLL("libX11.so.6")
_xlib.XOpenDisplay.restype = ctypes.c_void_p
_xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
_xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
_xlib.XInternAtom.restype = ctypes.c_ulong
_xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
_xlib.XFlush.argtypes = [ctypes.c_void_p]
_xlib.XGetImage.restype = ctypes.c_void_p
_xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_xlib.XGetPixel.restype = ctypes.c_ulong
_xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
_xlib.XDestroyImage.argtypes = [ctypes.c_void_p]
_xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_xlib.XSetErrorHandler.restype = ctypes.c_void_p

# A window that went away between search and use must not end the test runner.
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
_xlib.XSetErrorHandler(_ERROR_HANDLER)

CLIENT_MESSAGE = 33
Z_PIXMAP = 2
ALL_PLANES = 0xFFFFFFFF


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


# CTest counts a test that ends with this status as skipped (SKIP_RETURN_CODE).
SKIPPED = 77


def skip_unless_installed(*programs):
    """Ends the test as skipped when a program it needs is not installed."""
    for program in programs:
        if shutil.which(program) is None:
            print("skipped: no " + program, flush=True)
            raise SystemExit(SKIPPED)


def fail(message):
    print("FAIL: " + message, file=sys.stderr, flush=True)
    raise SystemExit(1)


def wait_for(what, probe, timeout):
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("timed out after %gs waiting for %s" % (timeout, what))
        time.sleep(0.1)


class XServer:
    """Xvfb on a display number of its own choosing, killed on exit. Xvfb
    picks a free number itself (-displayfd), so two trees running these
    tests at once, or another X server on the machine, never meet."""

    def __init__(self):
        skip_unless_installed("Xvfb", "xdotool")
        self.dpy = None
        read_end, write_end = os.pipe()
        try:
            self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24",
                                          "-nolisten", "tcp"], pass_fds=(write_end,),
                                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        finally:
            os.close(write_end)
        # Xvfb writes the number once it listens; end of file means it exited.
        with os.fdopen(read_end) as numbers:
            ready, _, _ = select.select([numbers], [], [], 15)
            number = numbers.readline().strip() if ready else ""
        if not number.isdigit():
            if self.proc.poll() is None:
                self.proc.kill()
            self.proc.wait(5)
            fail("Xvfb chose no display (exit status %s)" % self.proc.returncode)
        self.display = display = ":" + number
        self.env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        self.env.pop("WAYLAND_DISPLAY", None)

        def connect():
            if self.proc.poll() is not None:
                fail("Xvfb %s exited with %s" % (display, self.proc.returncode))
            return _xlib.XOpenDisplay(display.encode())
        self.dpy = wait_for("Xvfb on " + display, connect, 15)

    def close(self):
        if self.dpy:
            _xlib.XCloseDisplay(self.dpy)
            self.dpy = None
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def xdotool(self, *args, timeout=10):
        """Runs xdotool on this display; returns its output."""
        try:
            done = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, timeout=timeout,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        except subprocess.TimeoutExpired:
            fail("xdotool %s hung" % " ".join(map(str, args)))
        return done.stdout if done.returncode == 0 else ""

    def find_window(self, name, timeout=20):
        """Id of the visible window whose title is exactly name."""
        pattern = "^" + re.escape(name) + "$"

        def probe():
            ids = self.xdotool("search", "--onlyvisible", "--name", pattern).split()
            return int(ids[0]) if ids else None
        return wait_for("a window named %r" % name, probe, timeout)

    def window_gone(self, name):
        return not self.xdotool("search", "--onlyvisible", "--name", "^" + re.escape(name) + "$").split()

    def close_window(self, window):
        """What a window manager does when the user closes the window: WM_DELETE_WINDOW."""
        event = _Event()
        msg = event.xclient
        msg.type = CLIENT_MESSAGE
        msg.window = window
        msg.message_type = _xlib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        msg.format = 32
        msg.data[0] = _xlib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        msg.data[1] = 0  # CurrentTime
        _xlib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        _xlib.XFlush(self.dpy)

    def pixels(self, window, x, y, w, h):
        """The window's pixels in that rectangle as rows of 0xRRGGBB values."""
        _xlib.XSync(self.dpy, 0)
        image = _xlib.XGetImage(self.dpy, window, x, y, w, h, ALL_PLANES, Z_PIXMAP)
        if not image:
            fail("could not read the pixels of window 0x%x" % window)
        try:
            return [[_xlib.XGetPixel(image, i, j) & 0xFFFFFF for i in range(w)] for j in range(h)]
        finally:
            _xlib.XDestroyImage(image)

    def click(self, window, x, y, button=1):
        """Moves the pointer to window client (x, y) and clicks there with real input events."""
        self.xdotool("mousemove", "--window", window, x, y)
        time.sleep(0.1)
        self.xdotool("click", button)
        time.sleep(0.2)


class Program:
    """The program under test, its standard error kept in a file."""

    def __init__(self, server, path, stderr_path):
        self.stderr_path = stderr_path
        self.stderr = open(stderr_path, "w")
        self.proc = subprocess.Popen([path], env=server.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=self.stderr)

    def wait(self, timeout):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            self.proc.send_signal(signal.SIGABRT)  # a sanitizer build prints where it hung
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            fail("the program did not end within %gs of closing its window" % timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stderr.close()

    def check_clean_exit(self):
        status = self.proc.returncode
        self.stderr.close()
        with open(self.stderr_path, errors="replace") as f:
            err = f.read()
        report = re.search(r"(ERROR: \w+Sanitizer|runtime error:|SUMMARY: \w+Sanitizer).*", err)
        if report or status != 0:
            sys.stderr.write(err[-20000:])
        if report:
            fail("sanitizer report: " + report.group(0))
        if status != 0:
            fail("exit status %s, expected 0" % status)
