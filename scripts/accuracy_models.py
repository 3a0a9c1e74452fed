#!/usr/bin/env python3
"""numroots on models as engineers build them, beside the control package's zero, before and
after a change: the tables of docs/accuracy.md ("Models as engineers build them").

  octave-cli --no-gui --norc scripts/realistic_models.m models.txt
  octave-cli --no-gui --norc scripts/similar_models.m similar.txt
  scripts/accuracy_models.py --run before=MEXHOST:PLUGIN --run after=MEXHOST:PLUGIN \\
      --models models.txt --similar similar.txt

Every run is called at tol 0 and at tol 1e-8. Realistic models are judged against the exact
zeros and gain of their data as given (tests/numroots/make_realistic.py: P(s) at 90 digits):
right when the count is right and every zero within 1e-6*(1 + |z|), the gain within 1e-6
relative; the worst zero error is shown as well. Systems behind a change of coordinates are
judged by their count against the system before the change.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'tests', 'numroots'))
from make_realistic import exact  # noqa: E402

import mpmath as mp  # noqa: E402

BOUND = 1e-6


def literal(x, n):
    return '[' + '; '.join(' '.join(repr(x[i * n + j]) for j in range(n)) for i in range(n)) + ']'


def call(run, lit, tol):
    host, plugin = run
    r = subprocess.run([host, '--nargout', '2', plugin, lit, '[]', repr(tol)],
                       capture_output=True, text=True, check=True)
    out = dict(line.split(' = ', 1) for line in r.stdout.splitlines() if ' = ' in line)

    def values(s):
        s = s.strip()
        if s.startswith('zeros'):
            return []
        return [complex(t.replace('i', 'j')) for t in s.strip('[]').replace(';', ' ').split()]
    return values(out['out0']), values(out['out1'])[0]


def worst_error(z, ze):
    left = list(z)
    worst = 0.0
    for e in sorted(ze, key=abs):
        if not left:
            return float('inf')
        j = min(range(len(left)), key=lambda i: abs(left[i] - e))
        worst = max(worst, abs(left[j] - e) / (1 + abs(e)))
        left.pop(j)
    return worst


def family(name):
    return name.split(' ')[0] if not name.startswith('ss(tf)') else 'ss(tf)'


def pairs(field):
    v = [float(t) for t in field.split()]
    return [complex(v[2 * i], v[2 * i + 1]) for i in range(len(v) // 2)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--run', action='append', default=[], help='LABEL=MEXHOST:PLUGIN')
    ap.add_argument('--models')
    ap.add_argument('--similar')
    a = ap.parse_args()
    runs = {}
    for r in a.run:
        label, rest = r.split('=', 1)
        runs[label] = tuple(rest.split(':', 1))
    keys = ['zero'] + [f'{label} tol {tol:g}' for label in runs for tol in (0.0, 1e-8)]
    if a.models:
        tally = {}
        for line in open(a.models):
            name, n, m, zs = line.rstrip('\n').rsplit('|', 3)
            n = int(n)
            x = [float(t) for t in m.split()]
            ze, ke = exact([[mp.mpf(x[i * n + j]) for j in range(n)] for i in range(n)])
            ze = [complex(z) for z in ze]
            ke = complex(ke)
            res = {}
            zz = pairs(zs)
            e = worst_error(zz, ze) if len(zz) == len(ze) else float('inf')
            res['zero'] = (e <= BOUND, e)
            for label, run in runs.items():
                for tol in (0.0, 1e-8):
                    z, k = call(run, literal(x, n), tol)
                    e = worst_error(z, ze) if len(z) == len(ze) else float('inf')
                    kerr = abs(k - ke) / abs(ke) if ke != 0 else abs(k)
                    res[f'{label} tol {tol:g}'] = (e <= BOUND and kerr <= BOUND, e)
            for key, (ok, e) in res.items():
                t = tally.setdefault(family(name), {}).setdefault(key, [0, 0, 0.0])
                t[0] += 1
                t[1] += not ok
                t[2] = max(t[2], e)
        print('| family | systems | ' + ' | '.join(keys) + ' |')
        print('|---|---|' + '---|' * len(keys))
        for fam, t in tally.items():
            cells = [f'{t[k][1]} wrong, worst {t[k][2]:.1e}' for k in keys]
            print(f'| {fam} | {t["zero"][0]} | ' + ' | '.join(cells) + ' |')
        print()
    if a.similar:
        tally = {}
        for line in open(a.similar):
            name, n, m, zs, z0s = line.rstrip('\n').split('|')
            n = int(n)
            x = [float(t) for t in m.split()]
            right = len(pairs(z0s))
            kind = ' '.join(name.split()[1:3])
            counts = {'zero': len(pairs(zs))}
            for label, run in runs.items():
                for tol in (0.0, 1e-8):
                    counts[f'{label} tol {tol:g}'] = len(call(run, literal(x, n), tol)[0])
            for key, c in counts.items():
                t = tally.setdefault(kind, {}).setdefault(key, [0, 0])
                t[0] += 1
                t[1] += c != right
        print('| change of coordinates | systems | ' + ' | '.join(keys) + ' |')
        print('|---|---|' + '---|' * len(keys))
        for kind, t in sorted(tally.items()):
            cells = [f'{t[k][1]} wrong counts' for k in keys]
            print(f'| {kind} | {t["zero"][0]} | ' + ' | '.join(cells) + ' |')


if __name__ == '__main__':
    main()
