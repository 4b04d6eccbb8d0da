"""Reads the dialog as a screen reader does, over AT-SPI, and works it the same way.

Runs inside a D-Bus session on a virtual X server (accessibility_run.sh). It
turns accessibility on as a screen reader does (org.a11y.Status.IsEnabled on
the accessibility bus), opens the dialog with the launcher, and reads the
accessible tree of its window: every control that takes the focus has a name,
and the names are those of the table below in the language of --lang. With
--edit it then changes the layout through AT-SPI alone (the calendar months
off and 13 periods by their toggle actions, the start period by the spin
button's value, OK by its press action), reads the message box that confirms
the save and presses its button the same way, and checks what the account
set holds. With
--closed it closes the ledger first and reads why the boxes and the start
year's dates are locked instead.

    accessibility_check.py OSTREL ACCOUNT_SET LANG [--edit | --closed]
Exit 0 when every check passed, 1 with the failures on stderr.
"""

import os
import sqlite3
import subprocess
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

# What each control is read as: (role, name). The cell is period 3 of the
# demo's calendar-month year, whose start dates are locked.
EXPECTED = {
    "chs": {
        "window": "会计期间",
        "controls": [
            ("text", "启用会计年度"),
            ("spin button", "启用会计年度"),
            ("text", "启用会计期间"),
            ("spin button", "启用会计期间"),
            ("push button", "增加"),
            ("push button", "减少"),
            ("check box", "自然年度会计期间"),
            ("radio button", "会计期间数：12"),
            ("radio button", "会计期间数：13"),
            ("tree", "会计年度"),
            ("table", "会计期间表"),
            ("push button", "确认"),
            ("push button", "关闭"),
        ],
        "years": ["2026", "2027", "2028"],
        "locked cell": "第3期，开始 2026-03-01，结束 2026-03-31，已锁定",
        "locked why": "自然年度会计期间按月份开始，开始时间不能修改",
        "open cell": "第3期，开始 2026-03-01，结束 2026-03-31",
        "saved title": "Quorin提示",
        "saved text": "会计期间修改成功！",
    },
    "en": {
        "window": "Accounting Periods",
        "controls": [
            ("text", "Start year"),
            ("spin button", "Start year"),
            ("text", "Start period"),
            ("spin button", "Start period"),
            ("push button", "Increase"),
            ("push button", "Decrease"),
            ("check box", "Calendar months"),
            ("radio button", "Periods: 12"),
            ("radio button", "Periods: 13"),
            ("tree", "Fiscal Years"),
            ("table", "Period table"),
            ("push button", "OK"),
            ("push button", "Close"),
        ],
        "years": ["2026", "2027", "2028"],
        "locked cell": "Period 3, start 2026-03-01, end 2026-03-31, locked",
        "locked why": "Calendar-month periods start on the first of each month; their start dates cannot be changed",
        "open cell": "Period 3, start 2026-03-01, end 2026-03-31",
        "saved title": "Quorin",
        "saved text": "The accounting periods were changed successfully.",
        "closed why box": "The general ledger is closed; the start year and start period cannot be changed",
        "closed why cell": "The general ledger is closed; the periods of the start year cannot be changed",
    },
    "cht": {
        "window": "會計期間",
        "controls": [
            ("text", "啟用會計年度"),
            ("spin button", "啟用會計年度"),
            ("text", "啟用會計期間"),
            ("spin button", "啟用會計期間"),
            ("push button", "增加"),
            ("push button", "減少"),
            ("check box", "自然年度會計期間"),
            ("radio button", "會計期間數：12"),
            ("radio button", "會計期間數：13"),
            ("tree", "會計年度"),
            ("table", "會計期間表"),
            ("push button", "確認"),
            ("push button", "關閉"),
        ],
        "years": ["2026", "2027", "2028"],
        "locked cell": "第3期，開始 2026-03-01，結束 2026-03-31，已鎖定",
        "locked why": "自然年度會計期間按月份開始，開始時間不能修改",
        "open cell": "第3期，開始 2026-03-01，結束 2026-03-31",
        "saved title": "Quorin提示",
        "saved text": "會計期間修改成功！",
    },
}

# Roles whose controls a person reaches and so must hear named.
NAMED_ROLES = {"text", "push button", "check box", "radio button", "tree", "table", "spin button", "filler"}

failures = []


def fail(message):
    failures.append(message)
    print("accessibility_check: " + message, file=sys.stderr)


def turn_accessibility_on():
    """What a screen reader does when it starts: toolkits then publish their windows."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync(
        "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
        GLib.Variant("(ssv)", ("org.a11y.Status", "IsEnabled", GLib.Variant("b", True))),
        None, Gio.DBusCallFlags.NONE, 10000, None)


def wait_for(what, probe, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise TimeoutError(what)


def application_of(pid):
    desktop = Atspi.get_desktop(0)
    # The desktop's children are cached; an application that registered
    # while the cache was filled would never show.
    desktop.clear_cache()
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except GLib.Error:
            continue
    return None


def window_named(app, name):
    app.clear_cache()
    for i in range(app.get_child_count()):
        window = app.get_child_at_index(i)
        if window is not None and window.get_name() == name:
            return window
    return None


def descendants(node, depth=0):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None:
            continue
        yield child
        if depth < 4:
            yield from descendants(child, depth + 1)


def states(node):
    return node.get_state_set()


def find(root, role, name):
    for node in descendants(root):
        if node.get_role_name() == role and node.get_name() == name:
            return node
    return None


def do_action(node, action):
    with warnings.catch_warnings():
        # Its successor, get_name, is newer than Debian's AT-SPI.
        warnings.simplefilter("ignore", DeprecationWarning)
        names = [node.get_action_name(i) for i in range(node.get_n_actions())]
    if action not in names:
        raise RuntimeError(f"{node.get_name()!r} offers {names}, not {action}")
    node.do_action(names.index(action))


def cell_of_period(table, name_start):
    for node in descendants(table):
        if node.get_role_name() == "table cell" and node.get_name().startswith(name_start):
            return node
    return None


def control(expected, index):
    """The (role, name) of the table's row `index`: 1 the start year's spin button,
    2 and 3 the start period's box and spin button, 6 the calendar months, 8 the
    13 periods, 9 the tree, 10 the grid, 11 OK."""
    return expected["controls"][index]


def read_window(window, expected):
    present = {(node.get_role_name(), node.get_name()) for node in descendants(window)}
    for role, name in expected["controls"]:
        if (role, name) not in present:
            fail(f"no {role} named {name!r}; the window holds {sorted(present)}")
    for node in descendants(window):
        role = node.get_role_name()
        if role in NAMED_ROLES and states(node).contains(Atspi.StateType.FOCUSABLE) and not node.get_name():
            fail(f"a focusable {role} has no name")
    year = find(window, *control(expected, 1))
    if year is not None and (year.get_current_value(), year.get_minimum_value(), year.get_maximum_value()) != (
            2026, 1900, 2100):
        fail(f"the start year's spin button reads {year.get_current_value()} in "
             f"{year.get_minimum_value()}..{year.get_maximum_value()}, not 2026 in 1900..2100")
    tree = find(window, *control(expected, 9))
    if tree is not None:
        years = [node.get_name() for node in descendants(tree) if node.get_role_name() == "table cell"]
        for year in expected["years"]:
            if year not in years:
                fail(f"the year tree does not read {year}: {years}")
    table = find(window, *control(expected, 10))
    if table is None:
        return
    cells = [node for node in descendants(table) if node.get_role_name() == "table cell"]
    if len(cells) != 24:
        fail(f"the grid reads {len(cells)} cells, not 2 x 12")
    locked = [node for node in cells if node.get_name() == expected["locked cell"]]
    # Both cells of the row, the number's and the start date's, say it all.
    if len(locked) != 2:
        fail(f"not both cells of period 3 read {expected['locked cell']!r}: {[c.get_name() for c in cells[4:6]]}")
    for cell in locked:
        if expected["locked why"] not in cell.get_description():
            fail(f"period 3's description {cell.get_description()!r} does not say why it is locked")


def read_closed_ledger(window, expected):
    """The boxes and the start year's dates of a closed ledger say why they are locked."""
    for role, name in expected["controls"][:4]:
        box = find(window, role, name)
        if box is None:
            continue
        if box.get_description() != expected["closed why box"]:
            fail(f"the locked {role} {name!r} is described as {box.get_description()!r}")
        if states(box).contains(Atspi.StateType.ENABLED):
            fail(f"the locked {role} {name!r} reads as enabled")
    table = find(window, *control(expected, 10))
    cell = cell_of_period(table, expected["open cell"]) if table is not None else None
    if cell is None or cell.get_name() != expected["locked cell"]:
        fail(f"period 3 of a closed ledger does not read {expected['locked cell']!r}")
    elif expected["closed why cell"] not in cell.get_description():
        fail(f"period 3's description {cell.get_description()!r} does not say the ledger is closed")


def close_ledger(path):
    with sqlite3.connect(path) as db:
        db.execute("DELETE FROM t_SystemProfile WHERE FCategory = 'GL' AND FKey = 'Closed'")
        db.execute("INSERT INTO t_SystemProfile (FCategory, FKey, FValue, FReadonly) VALUES ('GL', 'Closed', '1', 0)")


def edit_and_save(app, window, expected):
    """The calendar months off, 13 periods, OK: actions only, no keys."""
    do_action(find(window, *control(expected, 6)), "Toggle")
    table = find(window, *control(expected, 10))
    # The start dates are no longer locked: the cell reads so at once.
    wait_for("period 3 unlocked", lambda: cell_of_period(table, expected["open cell"]) is not None
             and cell_of_period(table, expected["open cell"]).get_name() == expected["open cell"], 10)
    thirteen = find(window, *control(expected, 8))
    wait_for("13 periods enabled", lambda: states(thirteen).contains(Atspi.StateType.ENABLED), 10)
    do_action(thirteen, "Toggle")
    wait_for("13 periods selected", lambda: states(thirteen).contains(Atspi.StateType.CHECKED), 10)
    # The start period set through the spin button's value, not its arrows.
    period = find(window, *control(expected, 3))
    period.set_current_value(3)
    box = find(window, *control(expected, 2))
    wait_for("start period 3", lambda: box.get_text(0, -1) == "3" and period.get_current_value() == 3, 10)
    do_action(find(window, *control(expected, 11)), "Press")
    box = wait_for("the message box after OK", lambda: window_named(app, expected["saved title"]), 20)
    if box.get_role_name() != "alert":
        fail(f"the message box is a {box.get_role_name()}, not an alert")
    if box.get_description() != expected["saved text"]:
        fail(f"the message box is read as {box.get_description()!r}, not {expected['saved text']!r}")
    labels = [node.get_name() for node in descendants(box) if node.get_role_name() == "label"]
    if expected["saved text"] not in labels:
        fail(f"the message box's text {expected['saved text']!r} is not among its labels {labels}")
    buttons = [node for node in descendants(box) if node.get_role_name() == "push button"]
    if len(buttons) != 1:
        fail(f"the message box offers {len(buttons)} buttons")
        return
    do_action(buttons[0], "Press")


def stored_layout(path):
    with sqlite3.connect(path) as db:
        periods = db.execute("SELECT COUNT(*) FROM t_PeriodDate WHERE FYear = 2026").fetchone()[0]
        profile = dict(db.execute("SELECT FKey, FValue FROM t_SystemProfile WHERE FCategory = 'GL'").fetchall())
    return periods, profile.get("PeriodCount"), profile.get("PeriodByMonth"), profile.get("StartPeriod")


def main():
    ostrel, account_set, lang = sys.argv[1:4]
    edit = "--edit" in sys.argv[4:]
    closed = "--closed" in sys.argv[4:]
    expected = EXPECTED[lang]
    if closed:
        close_ledger(account_set)
    turn_accessibility_on()
    # The registry is started, and its events listened to, before the launcher
    # registers with it.
    Atspi.get_desktop(0).get_child_count()
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env.pop("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", None)
    before = stored_layout(account_set)
    launcher = subprocess.Popen([ostrel, "open", account_set, "--lang", lang], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        app = wait_for("the launcher on the accessibility bus", lambda: application_of(launcher.pid))
        window = wait_for(f"a window named {expected['window']!r}", lambda: window_named(app, expected["window"]))
        if window.get_role_name() != "dialog":
            fail(f"the window is a {window.get_role_name()}, not a dialog")
        # The grid is filled once the dialog has loaded its year.
        wait_for("the grid's cells", lambda: any(n.get_role_name() == "table cell" and n.get_name()
                                                 for n in descendants(window)))
        if closed:
            read_closed_ledger(window, expected)
        else:
            read_window(window, expected)
        if edit and not failures:
            edit_and_save(app, window, expected)
            status = launcher.wait(timeout=30)
            if status != 0:
                fail(f"the launcher exited with {status} after the save, not 0")
            after = stored_layout(account_set)
            if after != (13, "13", "0", "3"):
                fail(f"the account set holds (periods, count, by month, start period) {after}, not the "
                     f"edit's 13 periods from period 3 (before: {before})")
    except TimeoutError as error:
        fail(f"timed out waiting for {error}")
    finally:
        if launcher.poll() is None:
            launcher.kill()
        _, errors = launcher.communicate()
        if failures and errors:
            print(errors.decode(errors="replace"), file=sys.stderr)
    if failures:
        return 1
    print(f"accessibility_check: {lang}: the window reads as designed" + (", the edit saved" if edit else "")
          + (", the closed ledger's locks say why" if closed else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
