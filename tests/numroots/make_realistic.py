#!/usr/bin/env python3
"""The table of realistic models for numroots_realistic_check, with exact answers.

Reads systems as scripts/realistic_models.m writes them (NAME|ORDER|M row by row|...), and
writes one block per system: the zeros and the gain of P(s) = det [[d, c], [-b, sI - A]] for
the double data as given, from P's coefficients at 90 digits (interpolation on a circle) and
mpmath's polyroots. Coefficients below 1e-70 of the largest are structural zeros of the data.

  make_realistic.py MODELS TOL BOUND [NAME-SUBSTRING ...] >> realistic_models.txt
"""
import sys

import mpmath as mp

mp.mp.dps = 90


def exact(M):
    n = len(M) - 1

    def P(s):
        T = mp.matrix(n + 1, n + 1)
        for i in range(n + 1):
            for j in range(n + 1):
                if i == 0:
                    T[i, j] = M[i][j]
                elif j == 0:
                    T[i, j] = -M[i][j]
                else:
                    T[i, j] = -M[i][j] + (s if i == j else 0)
        return mp.det(T)

    R = 1 + max([abs(M[i][j]) for i in range(1, n + 1) for j in range(1, n + 1)] + [0])
    pts = [R * mp.expjpi(2 * mp.mpf(k) / (n + 1)) for k in range(n + 1)]
    vals = [P(s) for s in pts]
    coef = [sum(vals[k] * mp.expjpi(-2 * mp.mpf(k * m) / (n + 1)) for k in range(n + 1))
            / (n + 1) / R ** m for m in range(n + 1)]
    big = max(abs(c) for c in coef)
    coef = [c if abs(c) > mp.mpf(10) ** -70 * big else 0 for c in coef]
    while coef and coef[-1] == 0:
        coef.pop()
    if not coef:
        return [], mp.mpc(0)
    k = mp.mpc(coef[-1])
    roots = [] if len(coef) == 1 else mp.polyroots(list(reversed(coef)), maxsteps=4000,
                                                   extraprec=3000)
    return [mp.mpc(r) for r in roots], k


def main():
    models, tol, bound = sys.argv[1], sys.argv[2], sys.argv[3]
    pick = sys.argv[4:]
    for line in open(models):
        name, n, m, _ = line.rstrip('\n').rsplit('|', 3)
        if pick and not any(p in name for p in pick):
            continue
        n = int(n)
        x = [float(t) for t in m.split()]
        M = [[mp.mpf(x[i * n + j]) for j in range(n)] for i in range(n)]
        zeros, k = exact(M)
        print(f'== {name}')
        print(f'tol {tol}')
        print(f'bound {bound}')
        print('M [' + '; '.join(' '.join(repr(x[i * n + j]) for j in range(n))
                                for i in range(n)) + ']')
        print(f'k {mp.nstr(k.real, 20)} {mp.nstr(k.imag, 20)}')
        for z in zeros:
            print(f'z {mp.nstr(z.real, 20)} {mp.nstr(z.imag, 20)}')
        print()


if __name__ == '__main__':
    main()
