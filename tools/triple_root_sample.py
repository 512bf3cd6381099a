#!/usr/bin/env python3
"""Root moves that throw a triple-base result away, counted over random roots.

Random positions of the given materials (White's men before the second K,
Black's after it) are looked up with `tarnogen --probe` in DIR; every won or
drawn one is searched by velbrin with the triple bases of DIR loaded
(`go depth DEPTH`), and the position after its best move is looked up again.
A move is counted as thrown away when it leaves a won root drawn or lost, or
a drawn root lost.

  tools/triple_root_sample.py BUILD/bin DIR DEPTH COUNT SEED MATERIAL[,MATERIAL...]

DIR holds TarnoTotalBase/ and TarnoTripleBase/ with the bases of the materials
(for example KQKR,KRPKR) and everything they reach.
"""
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import clock_match  # noqa: E402  (its Engine drives a velbrin process)


def random_fen(material, rng):
    white, black = material[1:].split("K")
    men = list(white) + [c.lower() for c in black]
    while True:
        squares = rng.sample(range(64), 2 + len(men))
        wk, bk = squares[0], squares[1]
        if abs(wk % 8 - bk % 8) <= 1 and abs(wk // 8 - bk // 8) <= 1:
            continue
        if any(p in "Pp" and s // 8 in (0, 7) for p, s in zip(men, squares[2:])):
            continue
        board = {wk: "K", bk: "k"}
        board.update(zip(squares[2:], men))
        ranks = []
        for r in range(7, -1, -1):
            text, empty = "", 0
            for f in range(8):
                c = board.get(r * 8 + f)
                if c:
                    text += (str(empty) if empty else "") + c
                    empty = 0
                else:
                    empty += 1
            ranks.append(text + (str(empty) if empty else ""))
        return "/".join(ranks) + " " + rng.choice("wb") + " - - 0 1"


def probe(tarnogen, directory, fens):
    """Triple result (win, draw, loss) for the side to move, by FEN."""
    out = subprocess.run([tarnogen, "--probe"] + fens, cwd=directory, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        m = re.match(r"(.*): total .*triple (win|draw|loss)", line)
        if m:
            found[m.group(1)] = m.group(2)
    return found


def main():
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    bin_dir, directory, depth, count, seed, materials = sys.argv[1:]
    rng = random.Random(int(seed))
    tarnogen = os.path.abspath(os.path.join(bin_dir, "tarnogen"))
    roots = probe(tarnogen, directory, [random_fen(rng.choice(materials.split(",")), rng) for _ in range(int(count))])
    engine = clock_match.Engine(os.path.join(bin_dir, "velbrin"),
                                [("TarnoTripleBaseDirectory", os.path.join(directory, "TarnoTripleBase"))])
    played = []
    for fen, result in roots.items():
        if result == "loss":
            continue
        engine.send("position fen " + fen)
        engine.send("go depth " + depth)
        move = engine.wait_for("bestmove ", 120).split()[1]
        engine.send("position fen %s moves %s" % (fen, move))
        engine.send("setoption name GetFEN")
        child = engine.wait_for("info string ", 30)[len("info string "):].strip()
        engine.ready()
        played.append((fen, result, move, child))
    engine.close()
    after = probe(tarnogen, directory, [p[3] for p in played])
    thrown = 0
    for fen, result, move, child in played:
        c = after.get(child)
        if c is not None and ((result == "win" and c != "loss") or (result == "draw" and c == "win")):
            thrown += 1
            print("thrown away: %s (%s) %s leaves the opponent a %s" % (fen, result, move, c))
    print("%d roots in the bases, %d won or drawn searched, %d results thrown away" % (len(roots), len(played), thrown))


if __name__ == "__main__":
    main()
