#!/usr/bin/python3
"""Reads the running window's accessibility tree over AT-SPI, as a screen reader does, until every name that a
person must hear is there (or time runs out), then prints the tree and the names that are missing."""
import sys
import time

import pyatspi

WANTED = (
    ["push button: 窗口菜单", "push button: 最小化", "push button: 关闭", "check box: 淘宝商城卖家",
     "push button: 搜索", "text: 关键字", "combo box: 最低信用", "combo box: 最高信用"]
    + [f"list item: {count}个{kind}" for kind in ("红心", "蓝钻", "蓝冠", "金冠") for count in range(1, 6)]
    + ["text: 筛选", "combo box: 排序", "push button: 导出 CSV", "image: 5个红心", "push button: 金冠：60 家",
       "push button: 复制链接：小红家居小铺", "push button: 复制店名：小红家居小铺"]
)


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


def main():
    deadline = time.time() + float(sys.argv[2] if len(sys.argv) > 2 else 60)
    lines, missing = [], WANTED
    while time.time() < deadline:
        app = application(sys.argv[1])
        if app is not None:
            lines = tree(app)
            heard = {line.strip() for line in lines}
            missing = [name for name in WANTED if name not in heard]
            if not missing:
                break
        time.sleep(1)
    print("\n".join(lines))
    for name in missing:
        print(f"MISSING: {name}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
