#!/usr/bin/env python3
"""Writes small Jet 4 (.mdb) databases for the tests of the Hidro reader.

    python3 jet4.py description.json out.mdb

The description: {"tables": [{"name": ..., "columns": [{"name": ..., "type":
..., "size": n}], "rows": [[value, ...], ...]}]}, types byte, integer, long,
single, double, datetime ("yyyy-mm-dd", "yyyy-mm-dd hh:mm[:ss]" or "hh:mm"),
text (size in characters), memo; null for NULL.

Only what a reader needs is written: the header page, one page of usage maps,
the catalog (MSysObjects, table definition on page 2) and, per table, its
definition page and as many data pages as its rows fill. No indexes, no long
value pages (a memo is kept inside its row). Layout of the pages, all 4096
bytes, little endian:

  data page   0x01 0x01, free space (2), table definition page (4), 0 (4),
              row count (2), row offsets (2 each); rows from the end of the page
  definition  0x02 0x01, free space (2), next page (4), then the table block:
              length (4), 0 (4), rows (4), autonumber (4), flags (4), 0 (12),
              kind 0x4e/0x53, max columns (2), variable columns (2), columns (2),
              indexes (4), index entries (4), usage map row (4), free space
              map row (4); 25 bytes per column; names (UCS-2, length first)
  row         columns (2), fixed fields, variable fields, end of the variable
              fields (2), their offsets last to first (2 each), their count (2),
              null mask (bit set = value present)
  usage map   0x00, first page (4), one bit per page from it
"""
import json
import re
import struct
import sys
from datetime import date, datetime

PAGINA = 4096

# type: (code, fixed size or None for variable)
TIPOS = {
    "byte": (0x02, 1),
    "integer": (0x03, 2),
    "long": (0x04, 4),
    "single": (0x06, 4),
    "double": (0x07, 8),
    "datetime": (0x08, 8),
    "text": (0x0A, None),
    "memo": (0x0C, None),
    "ole": (0x0B, None),  # always NULL here (the catalog's LvProp)
}


def rc4(chave, dados):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + chave[i % len(chave)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    i = j = 0
    saida = bytearray()
    for b in dados:
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        saida.append(b ^ s[(s[i] + s[j]) & 0xFF])
    return bytes(saida)


def cabecalho():
    p = bytearray(PAGINA)
    p[0:4] = b"\x00\x01\x00\x00"
    p[4:20] = b"Standard Jet DB\x00"
    p[0x14] = 0x01  # Jet 4
    # 0x18..0x97 are stored scrambled with a fixed RC4 key. Clear: code page
    # 1252 at 0x3c, the database key at 0x3e (this value: no encryption).
    claro = bytearray(128)
    struct.pack_into("<H", claro, 0x3C - 0x18, 1252)
    struct.pack_into("<I", claro, 0x3E - 0x18, 0)
    struct.pack_into("<I", claro, 0x6E - 0x18, 0x409)
    p[0x18:0x18 + 128] = rc4(b"\xc7\xda\x39\x6b", bytes(claro))
    return p


def serial(texto):
    """Day count of Jet: days since 1899-12-30, the time as the fraction. Before
    that day the whole days are negative and the time still counts forward
    from 0, stored as a negative fraction (-1.25 is 1899-12-29 06:00)."""
    m = re.fullmatch(r"(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?", texto)
    if m:
        d = (date(int(m[1]), int(m[2]), int(m[3])) - date(1899, 12, 30)).days
        h, mi, s = int(m[4] or 0), int(m[5] or 0), int(m[6] or 0)
    else:
        m = re.fullmatch(r"(\d{2}):(\d{2})(?::(\d{2}))?", texto)
        if not m:
            raise ValueError("data/hora inválida: %r" % texto)
        d, h, mi, s = 0, int(m[1]), int(m[2]), int(m[3] or 0)
    fracao = (h * 3600 + mi * 60 + s) / 86400.0
    return d - fracao if d < 0 else d + fracao


class Coluna:
    def __init__(self, num, desc):
        self.num = num
        self.nome = desc["name"]
        tipo = desc["type"]
        if tipo not in TIPOS:
            raise ValueError("tipo de coluna desconhecido: %r" % tipo)
        self.tipo = tipo
        self.codigo, self.fixo = TIPOS[tipo]
        if tipo == "text":
            self.tamanho = 2 * int(desc.get("size", 255))
        elif tipo in ("memo", "ole"):
            self.tamanho = 0
        else:
            self.tamanho = self.fixo
        self.offset = 0  # in the fixed part or in the variable list

    def bytes_valor(self, v):
        t = self.tipo
        if t == "byte":
            return struct.pack("<B", v)
        if t == "integer":
            return struct.pack("<h", v)
        if t == "long":
            return struct.pack("<i", v)
        if t == "single":
            return struct.pack("<f", v)
        if t == "double":
            return struct.pack("<d", v)
        if t == "datetime":
            return struct.pack("<d", serial(v) if isinstance(v, str) else float(v))
        texto = str(v).encode("utf-16-le")
        if t == "text":
            if len(texto) > self.tamanho:
                raise ValueError("texto longo demais para %s" % self.nome)
            return texto
        if not texto:
            return b""
        # memo kept in the row: length (3), 0x80, page pointer (4), 0 (4), text
        return struct.pack("<I", len(texto) | 0x80000000) + bytes(8) + texto


class Tabela:
    def __init__(self, nome, colunas, linhas, sistema=False):
        self.nome = nome
        self.colunas = [Coluna(i, c) for i, c in enumerate(colunas)]
        self.linhas = linhas
        self.sistema = sistema
        fixo = 0
        var = 0
        for c in self.colunas:
            if c.fixo is not None:
                c.offset = fixo
                fixo += c.fixo
            else:
                c.offset = var
                var += 1
        self.tam_fixo = fixo
        self.n_var = var
        self.pagina_def = 0
        self.paginas_dados = []
        self.linha_mapa = 0

    def linha(self, valores):
        if len(valores) != len(self.colunas):
            raise ValueError("tabela %s: linha com %d valores, %d colunas"
                             % (self.nome, len(valores), len(self.colunas)))
        n = len(self.colunas)
        fixos = bytearray(self.tam_fixo)
        mascara = bytearray((n + 7) // 8)
        variaveis = [b""] * self.n_var
        for c, v in zip(self.colunas, valores):
            if v is None:
                continue
            mascara[c.num // 8] |= 1 << (c.num % 8)
            b = c.bytes_valor(v)
            if c.fixo is not None:
                fixos[c.offset:c.offset + c.fixo] = b
            else:
                variaveis[c.offset] = b
        r = bytearray(struct.pack("<H", n)) + fixos
        if self.n_var:
            inicios = []
            for b in variaveis:
                inicios.append(len(r))
                r += b
            fim = len(r)
            cauda = struct.pack("<H", fim)
            for o in reversed(inicios):
                cauda += struct.pack("<H", o)
            r += cauda + struct.pack("<H", self.n_var)
        return bytes(r + mascara)

    def definicao(self, mapa_uso, mapa_livre):
        corpo = bytearray()
        corpo += struct.pack("<I", len(self.linhas)) + struct.pack("<I", 0)
        corpo += struct.pack("<I", 0) + bytes(12)
        corpo += bytes([0x53 if self.sistema else 0x4E])
        n = len(self.colunas)
        corpo += struct.pack("<HHH", n, self.n_var, n)
        corpo += struct.pack("<II", 0, 0)
        corpo += struct.pack("<II", mapa_uso, mapa_livre)
        for c in self.colunas:
            e = bytearray(25)
            e[0] = c.codigo
            struct.pack_into("<H", e, 5, c.num)
            struct.pack_into("<H", e, 7, c.offset if c.fixo is None else 0)
            struct.pack_into("<H", e, 9, c.num)
            if c.tipo in ("text", "memo"):
                struct.pack_into("<H", e, 11, 0x409)
            e[15] = 0x02 | (0x01 if c.fixo is not None else 0)
            struct.pack_into("<H", e, 21, c.offset if c.fixo is not None else 0)
            struct.pack_into("<H", e, 23, c.tamanho)
            corpo += e
        for c in self.colunas:
            nome = c.nome.encode("utf-16-le")
            corpo += struct.pack("<H", len(nome)) + nome
        corpo += b"\xff\xff"
        p = bytearray(PAGINA)
        p[0] = 0x02
        p[1] = 0x01
        if 16 + len(corpo) > PAGINA:
            raise ValueError("definição da tabela %s não cabe numa página" % self.nome)
        # table block: its length (4), 0 (4), then `corpo` from offset 16
        struct.pack_into("<I", p, 8, len(corpo) + 8)
        p[16:16 + len(corpo)] = corpo
        struct.pack_into("<H", p, 2, PAGINA - 16 - len(corpo) - 8)
        return p


def pagina_dados(dono, linhas):
    p = bytearray(PAGINA)
    p[0] = 0x01
    p[1] = 0x01
    struct.pack_into("<I", p, 4, dono)
    struct.pack_into("<H", p, 12, len(linhas))
    fim = PAGINA
    for i, l in enumerate(linhas):
        inicio = fim - len(l)
        p[inicio:fim] = l
        struct.pack_into("<H", p, 14 + 2 * i, inicio)
        fim = inicio
    struct.pack_into("<H", p, 2, fim - (14 + 2 * len(linhas)))
    return p


def cabe(linhas, nova):
    return 14 + 2 * (len(linhas) + 1) + sum(map(len, linhas)) + len(nova) <= PAGINA


def mapa(paginas):
    """A usage map of type 0 covering `paginas` (64 bytes at least)."""
    inicio = min(paginas) if paginas else 0
    bits = bytearray(max(59, (max(paginas) - inicio) // 8 + 1 if paginas else 0))
    for pg in paginas:
        bits[(pg - inicio) // 8] |= 1 << ((pg - inicio) % 8)
    return b"\x00" + struct.pack("<I", inicio) + bytes(bits)


def escreve(descricao, saida):
    tabelas = [Tabela(t["name"], t["columns"], t.get("rows", [])) for t in descricao["tables"]]
    catalogo = Tabela("MSysObjects",
                      [{"name": "Id", "type": "long"},
                       {"name": "ParentId", "type": "long"},
                       {"name": "Name", "type": "text", "size": 128},
                       {"name": "Type", "type": "integer"},
                       {"name": "Flags", "type": "long"},
                       {"name": "LvProp", "type": "ole"}],
                      [], sistema=True)
    # Rows of every table, cut into pages.
    def corta(t):
        paginas, atual = [], []
        for v in t.linhas:
            l = t.linha(v)
            if len(l) + 16 > PAGINA:
                raise ValueError("linha grande demais na tabela %s" % t.nome)
            if not cabe(atual, l):
                paginas.append(atual)
                atual = []
            atual.append(l)
        if atual:
            paginas.append(atual)
        return paginas

    # Page numbers: 0 header, 1 usage maps, 2 catalog definition, then the
    # catalog's data, then each table's definition and data.
    proxima = 3
    for t in tabelas:
        t.pagina_def = proxima
        proxima += 1 + len(corta(t))
    catalogo.linhas = [[t.pagina_def, 0x0F000000 + 1, t.nome, 1, 0, None] for t in tabelas]
    cat_paginas = corta(catalogo)
    # the catalog's data pages come right after page 2: shift the tables
    for t in tabelas:
        t.pagina_def += len(cat_paginas)
    catalogo.pagina_def = 2
    catalogo.linhas = [[t.pagina_def, 0x0F000000 + 1, t.nome, 1, 0, None] for t in tabelas]
    cat_paginas = corta(catalogo)

    paginas = {0: cabecalho()}
    todas = [catalogo] + tabelas
    mapas = []
    for t in todas:
        dados = cat_paginas if t is catalogo else corta(t)
        primeira = 3 if t is catalogo else t.pagina_def + 1
        t.paginas_dados = list(range(primeira, primeira + len(dados)))
        for pg, linhas in zip(t.paginas_dados, dados):
            paginas[pg] = pagina_dados(t.pagina_def, linhas)
        t.linha_mapa = len(mapas)
        mapas.append(mapa(t.paginas_dados))  # pages of the table
        mapas.append(mapa([]))               # pages with free space: none
    if 14 + sum(len(m) + 2 for m in mapas) > PAGINA:
        raise ValueError("tabelas demais para uma página de mapas")
    paginas[1] = pagina_dados(0, mapas)
    for t in todas:
        paginas[t.pagina_def] = t.definicao((1 << 8) | t.linha_mapa, (1 << 8) | (t.linha_mapa + 1))
    total = max(paginas) + 1
    with open(saida, "wb") as f:
        for pg in range(total):
            f.write(bytes(paginas[pg]))


def main():
    if len(sys.argv) != 3:
        print("uso: jet4.py descrição.json saída.mdb", file=sys.stderr)
        return 2
    with open(sys.argv[1], encoding="utf-8") as f:
        descricao = json.load(f)
    try:
        escreve(descricao, sys.argv[2])
    except (ValueError, struct.error) as e:
        print("jet4.py: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
