#!/usr/bin/env python3
"""tarvo export measurements: the Excel 5.0/95 sheet read back with xlrd.

Rows are put straight into the data directory's database with sqlite3, so the
fixture shows exactly what the export must skip or leave empty."""
import os
import sqlite3
import tempfile
import unittest

# xlsutil exits, reported as skipped, when xlrd is not installed
from xlsutil import cells, tarvo, xlrd


HEADER = {
    (1, 1): ("text", "Número"),
    (1, 2): ("text", "Cota"),
    (1, 3): ("text", "Vazão"),
    (1, 4): ("text", "Área"),
    (1, 5): ("text", "Velocidade"),
    (1, 6): ("text", "Data"),
}


class MeasurementExport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.data = os.path.join(cls.tmp.name, "dados")
        r = tarvo("init", cls.data)
        assert r.returncode == 0, r.stderr
        db = sqlite3.connect(os.path.join(cls.data, "tarvo.sqlite"))
        db.execute("insert into Rio (IdRio, Nome) values (7, 'Rio Açu')")
        db.execute("insert into Estacao (IdEstacao, Rio, Codigo, Descricao) values (1, 7, 4321, 'Ponte Açu')")
        db.execute("insert into Estacao (IdEstacao, Rio, Codigo, Descricao) values (2, 7, 99, 'Só forçados')")
        rows = [
            # Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio
            (1, 3, "1995-08-25", 46, 1.14, 12.82, 0.089, 0),
            (1, 1, "1995-03-14", 92, 15.488, 22.22, 0.697, 0),
            (1, 2, None, 47.5, 1.167, None, None, 0),    # no date, no area, no velocity
            (1, 9001, None, 500, 800, None, None, 1),     # forced point copies
            (1, 9002, None, 500, 800, None, None, 1),
            (1, 12, "2001-12-31", 310, 402.25, 190.5, 2.11, 0),
            (2, 9001, None, 100, 10, None, None, 2),
        ]
        db.executemany(
            "insert into Medida (Estacao, Numero, Data, Cota, Vazao, Area, Velocidade, Ponto_obrigatorio)"
            " values (?, ?, ?, ?, ?, ?, ?, ?)", rows)
        db.commit()
        db.close()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def export(self, station, name):
        out = os.path.join(self.tmp.name, name)
        r = tarvo("export", "measurements", "--data", self.data, "--station", str(station), out)
        self.assertEqual(r.returncode, 0, r.stderr)
        return xlrd.open_workbook(out)

    def test_measurements_in_number_order_without_forced_points(self):
        book = self.export(4321, "medicoes.xls")
        self.assertEqual(book.biff_version, 50)  # Excel 5.0/95
        self.assertEqual(book.sheet_names(), ["Sheet1"])
        expected = dict(HEADER)
        data = [
            (1, 92, 15.488, 22.22, 0.697, "14/03/1995"),
            (2, 47.5, 1.167, None, None, ""),       # empty date: an empty text cell
            (3, 46, 1.14, 12.82, 0.089, "25/08/1995"),
            (12, 310, 402.25, 190.5, 2.11, "31/12/2001"),
        ]
        for i, row in enumerate(data):
            r = 2 + i
            for c, v in enumerate(row[:5], start=1):
                if v is not None:
                    expected[(r, c)] = ("number", float(v))
            expected[(r, 6)] = ("text", row[5])
        self.assertEqual(cells(book.sheet_by_index(0)), expected)

    def test_station_with_only_forced_points_gives_the_header_alone(self):
        book = self.export(99, "so_forcados.xls")
        self.assertEqual(cells(book.sheet_by_index(0)), HEADER)

    def test_failures_leave_no_file(self):
        out = os.path.join(self.tmp.name, "nada.xls")
        r = tarvo("export", "measurements", "--data", self.data, "--station", "555", out)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Estação 555 não encontrada", r.stderr)
        self.assertFalse(os.path.exists(out))

        missing = os.path.join(self.tmp.name, "nao-existe", "x.xls")
        r = tarvo("export", "measurements", "--data", self.data, "--station", "4321", missing)
        self.assertEqual(r.returncode, 1)
        self.assertIn("Não foi possível criar o arquivo", r.stderr)

        r = tarvo("export", "measurements", "--data", self.data, out)
        self.assertEqual(r.returncode, 2)
        self.assertIn("--station", r.stderr)


if __name__ == "__main__":
    unittest.main()
