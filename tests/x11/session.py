#!/usr/bin/env python3
"""Drives the program in a real X window with real input events: walks to
Pause with Tab and presses it with the space bar, creates nodes, picks
start and goal with the left and right buttons, pauses and resumes, types
"abc" and clicks Create Nodes, closes the error box, then closes the window
and expects exit status 0 and no sanitizer report.

usage: session.py PROGRAM
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xsession import Program, XServer, fail, wait_for  # noqa: E402

TITLE = "A* in Graph"
BLACK, RED, BLUE, LIME = 0x000000, 0xFF0000, 0x0000FF, 0x00FF00

# Window client coordinates of the controls.
CREATE = (152 + 34, 479 + 10)
EDIT = (226 + 12, 479 + 10)
PAUSE = (6 + 34, 515 + 13)
PLATE = (13, 11, 770, 451)
BARE_WINDOW = (2, 500)  # no control covers it: shows the window colour


def main():
    program_path = sys.argv[1]
    box_title = os.path.splitext(os.path.basename(program_path))[0]
    with XServer() as x:
        program = Program(x, program_path, os.path.abspath("x11_session.stderr"))
        try:
            window = x.find_window(TITLE)

            def plate_colours():
                return {p for row in x.pixels(window, *PLATE) for p in row}

            def window_colour():
                return x.pixels(window, *BARE_WINDOW, 1, 1)[0][0]

            wait_for("the black plate", lambda: BLACK in plate_colours(), 10)
            if RED in plate_colours():
                fail("nodes on the plate before Create Nodes")

            # The keyboard: the focus starts on ScrollBar1, four Tabs (Delete
            # 10 Pts, Attract/Repel, Create Nodes) reach Pause, the space bar presses it.
            x.xdotool("windowfocus", window)
            time.sleep(0.2)
            x.xdotool("key", "--delay", "50", "Tab", "Tab", "Tab", "Tab", "space")
            wait_for("the red window after Pause by the keyboard", lambda: window_colour() == RED, 10)
            x.xdotool("key", "space")
            wait_for("the black window after the second Pause by the keyboard", lambda: window_colour() == BLACK, 10)

            # 40 nodes (the edit box's designed text): red nodes, a blue start, a lime goal.
            x.click(window, *CREATE)
            wait_for("red, blue and lime nodes", lambda: {RED, BLUE, LIME} <= plate_colours(), 10)

            # Start and goal by the left and right buttons: each click goes to
            # the spot farthest from where that colour stands now, so the node
            # nearest the click is another one, and the colour must move there.
            def centre(colour):
                spots = [(i, j) for j, row in enumerate(x.pixels(window, *PLATE))
                         for i, p in enumerate(row) if p == colour]
                if not spots:
                    return None
                return (sum(i for i, _ in spots) / len(spots), sum(j for _, j in spots) / len(spots))

            def distance(a, b):
                return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5

            corners = [(100, 100), (670, 100), (100, 350), (670, 350)]
            for colour, button, name in ((BLUE, 1, "start"), (LIME, 3, "goal")):
                before = wait_for("the %s before its click" % name, lambda: centre(colour), 10)
                spot = max(corners, key=lambda c: distance(c, before))
                corners.remove(spot)
                x.click(window, PLATE[0] + spot[0], PLATE[1] + spot[1], button=button)

                def moved():
                    now = centre(colour)
                    return now and distance(now, spot) < distance(before, spot) - 40
                wait_for("the %s to move to the node nearest the click" % name, moved, 10)

            # Pause turns the window red, a second Pause black again.
            if window_colour() != BLACK:
                fail("window colour 0x%06x before Pause, expected black" % window_colour())
            x.click(window, *PAUSE)
            wait_for("the red window after Pause", lambda: window_colour() == RED, 10)
            x.click(window, *PAUSE)
            wait_for("the black window after the second Pause", lambda: window_colour() == BLACK, 10)

            # "abc" is no node count: Create Nodes shows the error box and changes nothing.
            x.click(window, *EDIT)
            x.xdotool("key", "ctrl+a")
            x.xdotool("type", "--delay", "50", "abc")
            time.sleep(0.3)
            x.click(window, *CREATE)
            box = x.find_window(box_title, timeout=10)
            x.xdotool("windowfocus", box)
            time.sleep(0.2)
            x.xdotool("key", "Return")
            wait_for("the error box to close", lambda: x.window_gone(box_title), 10)

            # The program carries on: Pause still answers.
            x.click(window, *PAUSE)
            wait_for("the red window after the box", lambda: window_colour() == RED, 10)
            x.click(window, *PAUSE)
            wait_for("the black window again", lambda: window_colour() == BLACK, 10)
            if not {RED, BLUE, LIME} <= plate_colours():
                fail("the nodes are gone after the error box")

            x.close_window(window)
            program.wait(30)
        finally:
            program.kill()
        program.check_clean_exit()
    print("x11 session: keyboard, nodes, start, goal, pause, error box and close all seen, exit status 0")


if __name__ == "__main__":
    main()
