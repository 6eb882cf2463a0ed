"""Pieces the spreadsheet tests share: xlrd (the script exits, reported as
skipped, when it is not installed), the tarvo tool named by TARVO, and the
cells of a sheet."""
import os
import subprocess
import sys

try:
    import xlrd
except ImportError:  # the Debian package lives with the system Python
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("xlrd is not installed: skipped")
    sys.exit(0)

TARVO = os.environ.get("TARVO", "tarvo")


def tarvo(*args):
    return subprocess.run([TARVO, *args], capture_output=True, text=True)


def cells(sheet):
    """Every non-empty cell as {(row, col): (kind, value)}."""
    kinds = {xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number"}
    out = {}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype != xlrd.XL_CELL_EMPTY:
                out[(r, c)] = (kinds.get(cell.ctype, cell.ctype), cell.value)
    return out
