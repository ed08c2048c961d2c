#!/usr/bin/env python3
"""The program ends with its X window instead of running on without one:
when the window is destroyed from outside (as xdotool windowclose or xkill
do) it ends as after a close, with exit status 0 and nothing on standard
error; when the X server goes away it ends too, with a failure status.

usage: window_gone.py PROGRAM
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Program, XServer, fail, wait_for  # noqa: E402

TITLE = "A* in Graph"


def destroy_window(x, window):
    x.xdotool("windowclose", window)


def stop_server(x, window):
    x.close()  # our own connection first: Xlib ends a client whose server died


# Each case: its name, how the window goes, and whether the program must
# end as after a close (status 0, a quiet standard error) or as a failure.
CASES = [
    ("the X window destroyed from outside", destroy_window, True),
    ("the X server gone", stop_server, False),
]


def run_case(program_path, number, name, make_gone, as_closed):
    with XServer() as x:
        program = Program(x, program_path, os.path.abspath("x11_window_gone_%d.stderr" % number))
        try:
            window = x.find_window(TITLE)
            wait_for("the black plate", lambda: x.pixels(window, 13 + 100, 11 + 100, 1, 1)[0][0] == 0x000000, 10)
            make_gone(x, window)
            try:
                status = program.proc.wait(20)
            except subprocess.TimeoutExpired:
                fail("%s: the program still runs 20 s later" % name)
        finally:
            program.kill()
    with open(program.stderr_path, errors="replace") as f:
        err = f.read()
    if as_closed and (status != 0 or err):
        sys.stderr.write(err[-5000:])
        fail("%s: exit status %s and the standard error above, expected 0 and nothing" % (name, status))
    if not as_closed and status == 0:
        fail("%s: exit status 0, as if all were well" % name)
    print("x11 window gone: %s: ended with status %s" % (name, status))


def main():
    program_path = sys.argv[1]
    for number, (name, make_gone, as_closed) in enumerate(CASES):
        run_case(program_path, number, name, make_gone, as_closed)


if __name__ == "__main__":
    main()
