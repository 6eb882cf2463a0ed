#!/usr/bin/env python3
"""The Jet 4 writer of the tests (tests/support/jet4.py), checked on its bytes:
whole pages, the header readable after unscrambling, every data page's row
offsets inside the page and in order, each table's usage map listing exactly
its data pages, and the declared row counts equal to the rows on them. The
values themselves are read back through libmdb by the C++ Hidro tests."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

AQUI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(AQUI, "..", "support"))
import jet4  # noqa: E402

P = 4096


def u16(b, o):
    return struct.unpack_from("<H", b, o)[0]


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0]


def escreve(descricao):
    with tempfile.TemporaryDirectory() as d:
        j, m = os.path.join(d, "d.json"), os.path.join(d, "d.mdb")
        with open(j, "w", encoding="utf-8") as f:
            json.dump(descricao, f)
        r = subprocess.run([sys.executable, os.path.join(AQUI, "..", "support", "jet4.py"), j, m],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise ValueError(r.stderr)
        with open(m, "rb") as f:
            return f.read()


def linhas_da_pagina(b, pg):
    base = pg * P
    n = u16(b, base + 12)
    fim = P
    r = []
    for i in range(n):
        ini = u16(b, base + 14 + 2 * i)
        assert 14 + 2 * n <= ini < fim, (pg, i, ini)
        r.append(b[base + ini:base + fim])
        fim = ini
    return r


def paginas_do_mapa(b, ponteiro):
    pg, linha = ponteiro >> 8, ponteiro & 0xFF
    m = linhas_da_pagina(b, pg)[linha]
    assert m[0] == 0
    inicio = u32(m, 1)
    return {inicio + i for i in range((len(m) - 5) * 8) if m[5 + i // 8] & (1 << (i % 8))}


class EscritorJet4(unittest.TestCase):
    def descricao(self, n):
        return {"tables": [
            {"name": "Muitas", "columns": [
                {"name": "Id", "type": "long"}, {"name": "Nome", "type": "text", "size": 40},
                {"name": "Quando", "type": "datetime"}, {"name": "Nota", "type": "memo"}],
             "rows": [[i, "linha %d" % i if i % 7 else None, "2001-02-03 04:05", "ç" * (i % 5)]
                      for i in range(n)]},
            {"name": "Vazia", "columns": [{"name": "X", "type": "double"}], "rows": []}]}

    def test_estrutura(self):
        for n in (0, 1, 500):
            b = escreve(self.descricao(n))
            self.assertEqual(len(b) % P, 0)
            self.assertEqual(b[4:19], b"Standard Jet DB")
            self.assertEqual(b[0x14], 1)
            claro = jet4.rc4(b"\xc7\xda\x39\x6b", b[0x18:0x18 + 128])
            self.assertEqual(u32(claro, 0x3E - 0x18), 0)  # no encryption
            tipos = [b[p * P] for p in range(len(b) // P)]
            self.assertEqual(tipos[2], 2)  # catalog definition
            declaradas = {}
            for tdef in (p for p, t in enumerate(tipos) if t == 2):
                dados = {p for p, t in enumerate(tipos) if t == 1 and u32(b, p * P + 4) == tdef}
                mapa = paginas_do_mapa(b, u32(b, tdef * P + 55))
                self.assertEqual(mapa, dados, tdef)
                self.assertEqual(paginas_do_mapa(b, u32(b, tdef * P + 59)), set())
                lidas = sum(len(linhas_da_pagina(b, p)) for p in dados)
                declaradas[tdef] = u32(b, tdef * P + 16)
                self.assertEqual(lidas, declaradas[tdef], tdef)
                for p in dados:  # free space as the header says
                    n_l = u16(b, p * P + 12)
                    usado = 14 + 2 * n_l + sum(map(len, linhas_da_pagina(b, p)))
                    self.assertEqual(u16(b, p * P + 2), P - usado)
            self.assertEqual(sorted(declaradas.values()), sorted([2, n, 0]))
            if n == 500:
                self.assertGreater(sum(1 for p, t in enumerate(tipos)
                                       if t == 1 and u32(b, p * P + 4) != 0 and
                                       u32(b, p * P + 4) != 2), 3)

    def test_linha_nula_e_valores(self):
        b = escreve({"tables": [{"name": "T", "columns": [
            {"name": "A", "type": "integer"}, {"name": "B", "type": "text", "size": 10}],
            "rows": [[None, None], [-2, "ab"]]}]})
        tdef = max(p for p in range(len(b) // P) if b[p * P] == 2)
        dados = [p for p in range(len(b) // P) if b[p * P] == 1 and u32(b, p * P + 4) == tdef]
        nula, cheia = linhas_da_pagina(b, dados[0])
        self.assertEqual(u16(nula, 0), 2)
        self.assertEqual(nula[-1], 0)        # null mask: nothing present
        self.assertEqual(cheia[-1], 0b11)
        self.assertEqual(struct.unpack_from("<h", cheia, 2)[0], -2)
        self.assertIn("ab".encode("utf-16-le"), cheia)

    def test_recusas(self):
        casos = [
            ({"name": "T", "columns": [{"name": "A", "type": "bool"}], "rows": []}, "tipo"),
            ({"name": "T", "columns": [{"name": "A", "type": "text", "size": 2}],
              "rows": [["abc"]]}, "longo"),
            ({"name": "T", "columns": [{"name": "A", "type": "long"}], "rows": [[1, 2]]}, "valores"),
            ({"name": "T", "columns": [{"name": "A", "type": "datetime"}],
              "rows": [["15/01/2020"]]}, "data"),
            ({"name": "T", "columns": [{"name": "A", "type": "memo"}], "rows": [["x" * 3000]]},
             "grande"),
        ]
        for tabela, trecho in casos:
            with self.assertRaises(ValueError) as e:
                escreve({"tables": [tabela]})
            self.assertIn(trecho, str(e.exception))

    def test_datas(self):
        self.assertEqual(jet4.serial("1899-12-30"), 0)
        self.assertEqual(jet4.serial("1899-12-29 06:00"), -1.25)
        self.assertEqual(jet4.serial("2020-01-15 12:00"), 43845.5)
        self.assertEqual(jet4.serial("09:30"), 9.5 / 24)


if __name__ == "__main__":
    unittest.main()
