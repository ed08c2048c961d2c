#!/usr/bin/env python3
"""Starts the program in a real X window, sees the window, closes it as a
window manager would and expects exit status 0. It starts without
XDG_RUNTIME_DIR, as for root with no desktop session: Qt must not warn
about it.

usage: smoke.py PROGRAM
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Program, XServer, fail, wait_for  # noqa: E402

TITLE = "A* in Graph"


def main():
    program_path = sys.argv[1]
    with XServer() as x:
        x.env.pop("XDG_RUNTIME_DIR", None)
        program = Program(x, program_path, os.path.abspath("x11_smoke.stderr"))
        try:
            window = x.find_window(TITLE)
            # The frames draw on the plate: it turns black with a green outline.
            wait_for("the black plate", lambda: x.pixels(window, 13 + 100, 11 + 100, 1, 1)[0][0] == 0x000000, 10)
            x.close_window(window)
            program.wait(20)
        finally:
            program.kill()
        program.check_clean_exit()
    with open(program.stderr_path, errors="replace") as f:
        if "XDG_RUNTIME_DIR" in f.read():
            fail("a warning about XDG_RUNTIME_DIR on standard error")
    print("x11 smoke: window seen and closed, exit status 0")


if __name__ == "__main__":
    main()
