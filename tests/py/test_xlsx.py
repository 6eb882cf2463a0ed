#!/usr/bin/env python3
"""The .xlsx workbooks beside the .xls files: every export written both ways
from the same data, the .xlsx read back with openpyxl and compared cell by
cell with the .xls read by xlrd. Texts that stand for figures in the .xls
(the two-decimal texts of the sheet "Curvas", the numbers of "Dados gerais")
are numbers in the .xlsx, "dd/mm/yyyy" texts are dates, and each sheet keeps
its header rows in view."""
import datetime
import os
import sqlite3
import unittest

from xlsutil import cells, tarvo, xlrd  # exits as skipped without xlrd

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed: skipped")
    raise SystemExit(0)

import test_xls_curves as base


def xlsx_cells(ws):
    out = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                out[(c.row - 1, c.column - 1)] = c
    return out


class Xlsx(base.Curves):
    # the fixture of the .xls tests; their own tests are not run again here
    def run_both(self, kind, name, *args):
        paths = {}
        for ext in ("xls", "xlsx"):
            out = os.path.join(self.dir, "%s.%s" % (name, ext))
            self.run_ok("export", kind, "--data", self.data, *args, out)
            paths[ext] = out
        # nothing but the two files: no temporary left behind
        left = [f for f in os.listdir(self.dir) if f.endswith(".tmp")]
        self.assertEqual(left, [])
        return xlrd.open_workbook(paths["xls"]), openpyxl.load_workbook(paths["xlsx"])

    def same_content(self, xls_sheet, ws, figures_as_text=()):
        """Each .xls cell has its counterpart: numbers equal, texts equal,
        dates as dates, an empty text left empty, and the texts standing for
        figures (in the listed columns, or any text that reads as a number)
        as numbers that print the same."""
        old = cells(xls_sheet)
        new = xlsx_cells(ws)
        for (r, c), (kind, v) in old.items():
            cell = new.get((r, c))
            where = "%s!%s" % (ws.title, (r, c))
            if kind == "number":
                self.assertIsNotNone(cell, where)
                self.assertEqual(cell.data_type, "n", where)
                # libxlsxwriter writes 16 significant digits (as Excel keeps
                # them); the 17th of a double may differ
                self.assertAlmostEqual(cell.value, v, delta=abs(v) * 1e-15, msg=where)
            elif v == "":
                self.assertIsNone(cell, where)
            elif len(v) == 10 and v[2] == "/" and v[5] == "/":
                self.assertIsNotNone(cell, where)
                self.assertTrue(cell.is_date, where)
                self.assertEqual(cell.value.date(), datetime.date(int(v[6:]), int(v[3:5]), int(v[:2])), where)
            else:
                self.assertIsNotNone(cell, where)
                try:
                    figure = float(v)
                except ValueError:
                    figure = None
                if figure is None:
                    self.assertEqual(cell.value, v, where)
                else:
                    self.assertIsInstance(cell.value, (int, float), where)
                    self.assertEqual(base.fixo(cell.value) if "." in v else "%d" % cell.value,
                                     v if "." in v else v, where)
        self.assertEqual(set(new) - set(old), set(), ws.title)

    def test_workbook_xlsx(self):
        book, wb = self.run_both("workbook", "dados", "--curves", self.curves)
        self.assertEqual(wb.sheetnames, book.sheet_names())
        for name in wb.sheetnames:
            self.same_content(book.sheet_by_name(name), wb[name])
        for name in ("Medidas", "Curvas", "Diagnóstico"):
            self.assertEqual(wb[name].freeze_panes, "A3", name)

        # "Curvas": the full figures, not the two-decimal texts
        curvas = wb["Curvas"]
        k = curvas.cell(row=3, column=9).value          # segment 1, k
        self.assertEqual(k, base.SEGMENTS[0][2]["K"])
        first = [m for m in base.MEASUREMENTS if base.SEGMENTS[0][1](m)][0]
        self.assertEqual(curvas.cell(row=12, column=3).value, first[3])  # its discharge, exactly
        dev = curvas.cell(row=12, column=4)
        p = base.SEGMENTS[0][2]
        self.assertAlmostEqual(dev.value, (base.curve_value(p, first[2]) - first[3]) / first[3] * 100, 9)
        self.assertEqual(dev.number_format, "0.00")

        # dates are dates in both sheets that carry them
        geral = wb["Dados gerais"]
        self.assertTrue(geral["B9"].is_date)
        self.assertEqual(geral["B2"].value, base.CODE)
        medidas = wb["Medidas"]
        self.assertEqual(medidas["B3"].value, datetime.datetime(1990, 1, 15))
        self.assertIsNone(medidas["B9"].value)  # measurement 7 has no date

        # the columns are wide enough for what they hold
        for ws in wb.worksheets:
            longest = {}
            for (r, c), cell in xlsx_cells(ws).items():
                if isinstance(cell.value, str):
                    longest[c] = max(longest.get(c, 0), len(cell.value))
            for c, n in longest.items():
                letter = openpyxl.utils.get_column_letter(c + 1)
                self.assertGreaterEqual(ws.column_dimensions[letter].width, min(n, 58), (ws.title, letter))

    def test_extrapolation_and_measurements_xlsx(self):
        book, wb = self.run_both("extrapolation", "extrap", "--curves", self.curves,
                                 "--segment", "3", "--method", "manning", "--to", "700", "--k", "25")
        self.same_content(book.sheet_by_index(0), wb.worksheets[0])
        self.assertEqual(wb.worksheets[0]["D3"].value, "k=25.00")

        book, wb = self.run_both("measurements", "medicoes", "--station", str(base.CODE))
        self.assertEqual(book.biff_version, 50)   # the .xls stays Excel 5.0/95
        self.same_content(book.sheet_by_index(0), wb.worksheets[0])
        self.assertEqual(wb.worksheets[0].freeze_panes, "A3")

    def test_xlsx_failure_leaves_nothing(self):
        missing = os.path.join(self.dir, "nao", "existe", "x.xlsx")
        r = tarvo("export", "workbook", "--data", self.data, "--curves", self.curves, missing)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("x.xlsx", r.stderr)
        # an old file under the target name stays when the export fails
        target = os.path.join(self.dir, "velho.xlsx")
        with open(target, "wb") as f:
            f.write(b"antigo")
        r = tarvo("export", "workbook", "--data", self.data, "--curves", os.path.join(self.dir, "nada.txt"),
                  target)
        self.assertNotEqual(r.returncode, 0)
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"antigo")


# only the tests of this file
for name in [n for n in dir(base.Curves) if n.startswith("test_")]:
    if not hasattr(Xlsx, name) or getattr(Xlsx, name) is getattr(base.Curves, name):
        setattr(Xlsx, name, None)

if __name__ == "__main__":
    unittest.main()
