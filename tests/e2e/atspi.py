#!/usr/bin/python3
"""Reads the texts inside the program's windows over AT-SPI, for the end-to-end tests.

  atspi.py texts TITLE       every label, button and cell text of the window TITLE, one a line
  atspi.py labels TITLE      the static texts of the window TITLE, one a line
  atspi.py rows TITLE [HEAD] the rows of the list in window TITLE (the one whose first column is
                             headed HEAD, if given), cells joined by "|"
  atspi.py wait-rows TITLE N waits (up to 10 s) until that list has N rows, then prints them
  atspi.py check TITLE TEXT  "ticked" or "unticked": the check box TEXT in window TITLE ("hidden"
                             while it is not on the screen)
  atspi.py focused TITLE     the name of what has the keyboard's focus in the window TITLE
  atspi.py announced         until stopped, every change of an accessible name as a screen reader
                             hears it: "ready" once it listens, then "ROLE|NAME" a line

The program runs with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the session bus of this process.
"""
import sys
import time

import pyatspi


def windows(title):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None and window.name == title:
                yield window


def walk(accessible):
    yield accessible
    for i in range(accessible.childCount):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def rows(window, head=None):
    """The rows of the first list in the window (whose first column is headed head, if given): its
    cells, as many a row as it has column headers."""
    for node in walk(window):
        if node.getRole() in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE):
            children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            headers = [c.name for c in children if c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
            if head is not None and headers[:1] != [head]:
                continue
            columns = len(headers)
            cells = [c.name for c in children if c.getRole() == pyatspi.ROLE_TABLE_CELL]
            return ["|".join(cells[i:i + columns]) for i in range(0, len(cells), columns)] if columns else []
    return []


def announced():
    """Prints each accessible name change as it comes: the role of what changed and its new name."""
    def heard(event):
        name = event.any_data if isinstance(event.any_data, str) else event.source.name
        print(event.source.getRoleName() + "|" + name, flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:property-change:accessible-name")
    print("ready", flush=True)
    pyatspi.Registry.start()


def main():
    if sys.argv[1] == "announced":
        announced()
        return
    command, title = sys.argv[1], sys.argv[2]
    if command == "texts":
        for window in windows(title):
            for node in walk(window):
                if node.name and node.getRole() != pyatspi.ROLE_TABLE_CELL:
                    print(node.name)
    elif command == "labels":
        for window in windows(title):
            for node in walk(window):
                if node.getRole() == pyatspi.ROLE_LABEL:
                    print(node.name)
    elif command == "rows":
        head = sys.argv[3] if len(sys.argv) > 3 else None
        for window in windows(title):
            print("\n".join(rows(window, head)))
    elif command == "wait-rows":
        wanted = int(sys.argv[3])
        deadline = time.monotonic() + 10
        found = []
        while time.monotonic() < deadline:
            found = [r for w in windows(title) for r in rows(w)]
            if len(found) == wanted:
                break
            time.sleep(0.1)
        print("\n".join(found))
    elif command == "check":
        for window in windows(title):
            for node in walk(window):
                if node.getRole() == pyatspi.ROLE_CHECK_BOX and node.name == sys.argv[3]:
                    state = node.getState()
                    if not state.contains(pyatspi.STATE_SHOWING):
                        print("hidden")
                    else:
                        print("ticked" if state.contains(pyatspi.STATE_CHECKED) else "unticked")
                    return
    elif command == "focused":
        for window in windows(title):
            for node in walk(window):
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    print(node.name)
                    return
    else:
        sys.exit("unknown command " + command)


if __name__ == "__main__":
    main()
