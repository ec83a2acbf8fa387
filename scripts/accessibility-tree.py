#!/usr/bin/python3
"""Reads the running window's accessibility tree over AT-SPI, as a screen reader does, until every name that a
person must hear is there (or time runs out); then opens the settings dialog from the window menu, as a screen
reader's user would, and does the same for the dialog. Prints the trees and the names that are missing."""
import sys
import time

import pyatspi
from gi.repository import GLib

WANTED = (
    ["frame: Quendrix V1.0版", "push button: 窗口菜单", "push button: 最小化", "push button: 关闭", "check box: 淘宝商城卖家",
     "push button: 搜索", "text: 关键字", "combo box: 最低信用", "combo box: 最高信用"]
    + [f"list item: {count}个{kind}" for kind in ("红心", "蓝钻", "蓝冠", "金冠") for count in range(1, 6)]
    + ["text: 筛选", "combo box: 排序", "push button: 导出 CSV", "image: 5个红心", "push button: 金冠：60 家",
       "push button: 复制链接：小红家居小铺", "push button: 复制店名：小红家居小铺"]
)
DIALOG = ["dialog: 设置", "password text: 应用密钥", "check box: 显示应用密钥", "text: 服务地址", "push button: 保存",
          "push button: 取消"]
DOWN, RETURN = 0xFF54, 0xFF0D  # key symbols


def application(name):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == name:
            return app
    return None


def tree(node, depth=0, lines=None):
    lines = [] if lines is None else lines
    try:
        lines.append("  " * depth + f"{node.getRoleName()}: {node.name}")
        for child in node:
            if child is not None:
                tree(child, depth + 1, lines)
    except Exception:  # a node that went away while it was read
        pass
    return lines


def find(node, role, name):
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        for child in node:
            found = find(child, role, name) if child is not None else None
            if found is not None:
                return found
    except Exception:  # a node that went away while it was read
        pass
    return None


def press(role, name, deadline):
    """Does the first action of the named node, once it is there; False when it never comes. (A popup menu is
    no child of the application's node: its items are reached with keys, as a screen reader's user does.)"""
    while time.time() < deadline:
        app = application(sys.argv[1])
        node = find(app, role, name) if app is not None else None
        if node is not None:
            node.queryAction().doAction(0)
            return True
        time.sleep(0.5)
    return False


def open_window_menu(deadline):
    """Presses the window menu's button and waits until its popup shows; False when it never does."""
    shown = []
    def showing(event):
        if event.detail1 and event.source is not None and event.source.getRoleName() == "popup menu":
            shown.append(event)
    pyatspi.Registry.registerEventListener(showing, "object:state-changed:showing")
    pressed = press("push button", "窗口菜单", deadline)
    while pressed and not shown and time.time() < deadline:
        GLib.MainContext.default().iteration(False)
        time.sleep(0.02)
    pyatspi.Registry.deregisterEventListener(showing, "object:state-changed:showing")
    return bool(shown)


def listen(wanted, deadline):
    """The tree once every wanted name is heard, or as it stands at the deadline, and the names missing."""
    lines, missing = [], wanted
    while time.time() < deadline:
        app = application(sys.argv[1])
        if app is not None:
            lines = tree(app)
            heard = {line.strip() for line in lines}
            missing = [name for name in wanted if name not in heard]
            if not missing:
                break
        time.sleep(1)
    return lines, missing


def main():
    deadline = time.time() + float(sys.argv[2] if len(sys.argv) > 2 else 60)
    lines, missing = listen(WANTED, deadline)
    if not missing:
        if open_window_menu(deadline):
            for key in (DOWN, RETURN):  # its first item, "设置…"
                pyatspi.Registry.generateKeyboardEvent(key, None, pyatspi.KEY_SYM)
            lines, missing = listen(DIALOG, deadline)
        else:
            missing = ["popup menu: the window menu"]
    print("\n".join(lines))
    for name in missing:
        print(f"MISSING: {name}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
