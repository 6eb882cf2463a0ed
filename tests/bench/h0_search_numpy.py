#!/usr/bin/env python3
"""The h0 search of the power-law fit written with numpy, for the benchmark
bench_h0_search: the same candidates, limit test, replacement candidate and
tie rule, vectorised over the rows.

Usage: h0_search_numpy.py ROWS.csv BASE_CM COTAMIN_CM COTAINIC_CM TEM_SECAO REPEAT
ROWS.csv holds one "stage,discharge" pair per line. Prints one line per
variant: name, best time in seconds, h0, k, m, r and the candidate count.
"""
import sys
import time

import numpy as np


def candidates(base, cota_min, cota_inic, tem_secao):
    """The candidates in order: one per centimetre from the base while the
    limit test holds, then the replacement one centimetre below the base."""
    out = []
    i = 1
    while True:
        h0c = (i + base - 1) / 100.0
        ok = (cota_inic / 100.0 > h0c and cota_min / 100.0 > h0c) if tem_secao else (cota_min / 100.0 > h0c)
        if not ok:
            out.append(h0c - i / 100.0)
            return out
        out.append(h0c)
        i += 1


def choose(cands, sx, sxx, sxy, sy, syy, p):
    """Correlation of every candidate and the first one with the largest r."""
    c = sxy - sx * sy / p
    vx = sxx - sx * sx / p
    vy = syy - sy * sy / p
    best = (-10.0, 0.0, 0.0, 0.0)
    for k in range(len(cands)):
        if vx[k] * vy > 0:
            r = c[k] / np.sqrt(vx[k] * vy)
        elif c[k] < 0.0001:
            r = 0.0
        else:
            continue
        if r > best[0]:
            n = c[k] / vx[k]
            a = np.exp((sxx[k] * sy - sx[k] * sxy[k]) / (p * sxx[k] - sx[k] * sx[k]))
            best = (r, cands[k], a, n)
    return best


def search_per_candidate(cota, vazao, cands):
    """One vectorised pass over the rows per candidate."""
    m = cota / 100.0
    y = np.log(vazao)
    p = float(len(cota))
    sy = y.sum()
    syy = (y * y).sum()
    sx = np.empty(len(cands))
    sxx = np.empty(len(cands))
    sxy = np.empty(len(cands))
    for k, h0c in enumerate(cands):
        d = m - h0c
        x = np.full_like(d, 0.00001)
        pos = d > 0
        x[pos] = np.log(d[pos])
        sx[k] = x.sum()
        sxx[k] = (x * x).sum()
        sxy[k] = (x * y).sum()
    return choose(cands, sx, sxx, sxy, sy, syy, p)


def search_matrix(cota, vazao, cands):
    """All candidates at once: one candidates × rows matrix."""
    m = cota / 100.0
    y = np.log(vazao)
    p = float(len(cota))
    h = np.asarray(cands)[:, None]
    d = m[None, :] - h
    x = np.full(d.shape, 0.00001)
    pos = d > 0
    x[pos] = np.log(d[pos])
    sx = x.sum(axis=1)
    sxx = (x * x).sum(axis=1)
    sxy = x @ y
    return choose(cands, sx, sxx, sxy, y.sum(), (y * y).sum(), p)


def main():
    path, base, cmin, cinic, secao, repeat = sys.argv[1:7]
    data = np.loadtxt(path, delimiter=",", ndmin=2)
    cota, vazao = data[:, 0].copy(), data[:, 1].copy()
    base, cmin, cinic = float(base), float(cmin), float(cinic)
    secao = secao == "1"
    for name, fn in (("numpy-por-candidato", search_per_candidate), ("numpy-matriz", search_matrix)):
        best_t = float("inf")
        for _ in range(int(repeat)):
            t0 = time.perf_counter()
            cands = candidates(base, cmin, cinic, secao)
            r, h0, a, n = fn(cota, vazao, cands)
            best_t = min(best_t, time.perf_counter() - t0)
        print(f"{name} {best_t!r} {h0!r} {a!r} {n!r} {r!r} {len(cands)}")


if __name__ == "__main__":
    main()
