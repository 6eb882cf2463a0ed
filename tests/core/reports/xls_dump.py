#!/usr/bin/env python3
"""Reads a spreadsheet file with xlrd and prints what it holds, one line per
item: "biff N", then per sheet "sheet NAME" and one line per non-empty cell,
"ROW COL number VALUE" or "ROW COL text \"VALUE\"" (JSON-quoted, UTF-8); with
--summary, per sheet only its size and the sum of its numbers.
Used by the writer's tests as a reader independent of our own code."""
import json
import sys

import xlrd

book = xlrd.open_workbook(sys.argv[1])
lines = ["biff %d" % book.biff_version]
summary = len(sys.argv) > 2 and sys.argv[2] == "--summary"
for sh in book.sheets():
    lines.append("sheet " + sh.name)
    if summary:
        # Large files: the sheet's size and the sum of its numbers only.
        total = sum(sh.cell_value(r, c) for r in range(sh.nrows) for c in range(sh.ncols)
                    if sh.cell_type(r, c) == xlrd.XL_CELL_NUMBER)
        lines.append("rows %d cols %d sum %r" % (sh.nrows, sh.ncols, total))
        continue
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            cell = sh.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            if cell.ctype == xlrd.XL_CELL_TEXT:
                lines.append("%d %d text %s" % (r, c, json.dumps(cell.value, ensure_ascii=False)))
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                lines.append("%d %d number %r" % (r, c, cell.value))
            else:
                lines.append("%d %d kind%d %r" % (r, c, cell.ctype, cell.value))
sys.stdout.buffer.write(("\n".join(lines) + "\n").encode("utf-8"))
