"""The QT database records' two named halves (bench/qtdb_halves.txt).

A score over these records prints its figures for all of them, then for each
half: a rule's form is fixed on half A and half B shows whether it holds.
"""
import os

HALVES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'qtdb_halves.txt')


def read_halves(path=HALVES_FILE):
    """{record name: half name}."""
    halves = {}
    for line in open(path):
        fields = line.split()
        if not fields or fields[0].startswith('#'):
            continue
        for rec in fields[1:]:
            halves[rec] = fields[0]
    return halves


def groups(records, halves=None):
    """(title, records) for all of them, then for each half that holds one."""
    halves = read_halves() if halves is None else halves
    out = [('all %d records' % len(records), list(records))]
    for name in sorted(set(halves.values())):
        own = [r for r in records if halves.get(r) == name]
        if own:
            out.append(('half %s, %d records' % (name, len(own)), own))
    return out
